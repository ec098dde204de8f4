#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

PKGS=(build-essential cmake ninja-build ccache pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-translations-l10n libqt6opengl6-dev
      libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libsodium-dev
      xvfb xauth fonts-dejavu-core poppler-utils python3 clang libclang-rt-14-dev
      librsvg2-bin dpkg-dev desktop-file-utils appstream libgdal-dev cmark)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installiere fehlende Pakete: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
