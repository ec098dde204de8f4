#!/usr/bin/env bash
# Builds the Debian package from the existing build folder (build/ or $KW_BUILD_DIR) with CPack.
# Nothing is compiled again: the package takes what the last build produced. Prints the .deb's path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "Kein Build-Ordner in $build: zuerst scripts/build.sh ausführen." >&2
  exit 1
fi
for p in krumenwart krumenwart-cli; do
  if [ ! -x "$build/$p" ]; then
    echo "$build/$p fehlt: zuerst scripts/build.sh ausführen." >&2
    exit 1
  fi
done
if [ ! -s "$build/handbuch/html/index.html" ]; then
  echo "Das Handbuch fehlt in $build/handbuch: zuerst scripts/build.sh ausführen." >&2
  exit 1
fi
for tool in dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt (Paket dpkg-dev): scripts/install-deps.sh ausführen." >&2; exit 1; }
done
out=${KW_PACKAGE_DIR:-$build/package}
mkdir -p "$out"
cd "$build"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls -t "$out"/krumenwart_*.deb | head -n 1)
echo "$deb"
