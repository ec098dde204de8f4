#!/usr/bin/env bash
# Installs what is missing, builds and starts Krumenwart. Arguments go to the program.
# Without arguments: KW_DATA names the data folder of this run; without it and without a data folder in
# the settings, a demo farm is written to ~/.local/share/Krumenwart/Demo (once) and opened.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${KW_BUILD_DIR:-$here/build}

if [ $# -gt 0 ]; then
  exec "$build/krumenwart" "$@"
fi
if [ -n "${KW_DATA:-}" ]; then
  exec "$build/krumenwart" --data "$KW_DATA"
fi

# A data folder in the settings: section [Setup], key Daten (names without regard to case).
ini="${XDG_CONFIG_HOME:-$HOME/.config}/Krumenwart/KRUMWART.ini"
configured=""
if [ -f "$ini" ]; then
  configured=$(awk 'BEGIN { IGNORECASE = 1 }
    /^[ \t]*\[/ { s = tolower($0); gsub(/[ \t\[\]]/, "", s); next }
    s == "setup" && tolower($0) ~ /^[ \t]*daten[ \t]*=/ { sub(/^[^=]*=/, ""); if ($0 != "") print; exit }' "$ini")
fi
if [ -n "$configured" ]; then
  exec "$build/krumenwart"
fi

demo="$HOME/.local/share/Krumenwart/Demo"
if ! ls "$demo"/Schlaege*.dat >/dev/null 2>&1; then
  commands=$("$build/krumenwart-cli" --help 2>&1 || true)
  if [[ "$commands" == *" demo "* ]]; then
    mkdir -p "$demo"
    "$build/krumenwart-cli" demo "$demo" || echo "Der Demobetrieb konnte nicht angelegt werden." >&2
  fi
fi
if [ -d "$demo" ]; then
  exec "$build/krumenwart" --data "$demo"
fi
exec "$build/krumenwart"
