#!/usr/bin/env bash
# Installs what is missing, builds and starts Krumenwart. Without a data folder in the settings (or
# KW_DATA) it opens a demo farm written to ~/.local/share/Krumenwart/Demo.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${KW_BUILD_DIR:-$here/build}
exec "$build/krumenwart" "$@"
