#!/usr/bin/env bash
# Builds the Debian package from the build folder given as $1, unpacks it into a temporary root and checks
# what a user gets: the file list, the unpacked programs running from there, desktop entry and AppStream data.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

deb=$(KW_BUILD_DIR="$build" KW_PACKAGE_DIR="$tmp/out" "$here/scripts/package.sh")
[ -f "$deb" ] || fail "kein Paket gebaut"
root=$tmp/root
dpkg-deb -x "$deb" "$root"

# File list: programs in the program folder, links in /usr/bin, nothing else executable in /usr/bin.
for f in usr/lib/krumenwart/krumenwart usr/lib/krumenwart/krumenwart-cli; do
  [ -x "$root/$f" ] && [ ! -L "$root/$f" ] || fail "$f fehlt oder ist kein Programm"
done
[ -d "$root/usr/lib/krumenwart/Extern" ] || fail "Ordner Extern fehlt"
for p in krumenwart krumenwart-cli; do
  [ -L "$root/usr/bin/$p" ] || fail "/usr/bin/$p ist kein Verweis"
  [ "$(readlink "$root/usr/bin/$p")" = "../lib/krumenwart/$p" ] || fail "/usr/bin/$p zeigt nicht ins Programmverzeichnis"
done
[ "$(ls "$root/usr/bin" | sort | tr '\n' ' ')" = "krumenwart krumenwart-cli " ] || fail "unerwartete Dateien in /usr/bin: $(ls "$root/usr/bin")"
for f in usr/share/applications/krumenwart.desktop \
         usr/share/metainfo/de.krumenwart.Krumenwart.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/krumenwart.svg \
         usr/share/icons/hicolor/48x48/apps/krumenwart.png \
         usr/share/icons/hicolor/128x128/apps/krumenwart.png \
         usr/share/icons/hicolor/256x256/apps/krumenwart.png \
         usr/share/man/man1/krumenwart.1.gz usr/share/man/man1/krumenwart-cli.1.gz \
         usr/share/doc/krumenwart/copyright; do
  [ -s "$root/$f" ] || fail "$f fehlt"
done
stray=$(find "$root" -name '*test*' -o -name '*.a')
[ -z "$stray" ] || fail "Testprogramme oder Bibliotheken im Paket: $stray"
# The PNGs have the sizes their folders say.
for s in 48 128 256; do
  dims=$(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${s}x${s}/apps/krumenwart.png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${s}x${s}" ] || fail "Symbol ${s}x${s} hat die Größe $dims"
done

# Control data: dependencies come from the libraries, plus fonts and translations.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6core6 libc6 fonts-dejavu-core qt6-translations-l10n; do
  grep -q "$d" <<<"$depends" || fail "Abhängigkeit $d fehlt in: $depends"
done

# The unpacked programs run from there.
cli=$root/usr/bin/krumenwart-cli
version=$("$cli" --version) || fail "krumenwart-cli --version"
grep -Eq '^[0-9]+\.[0-9]+' <<<"$version" || fail "krumenwart-cli --version gibt keine Version aus: $version"
"$cli" demo "$tmp/hof" >/dev/null || fail "krumenwart-cli demo"
[ -f "$tmp/hof/Schlaege2025.dat" ] || fail "Demobetrieb nicht geschrieben"
"$cli" check --data "$tmp/hof" >/dev/null || fail "krumenwart-cli check auf dem Demobetrieb"
gui_version=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/krumenwart" --version 2>/dev/null) || fail "krumenwart --version"
grep -q '^krumenwart ' <<<"$gui_version" || fail "krumenwart --version gibt keine Version aus: $gui_version"
# The program folder is the unpacked one, even when started through the link in /usr/bin: a module put
# into its Extern folder (the loader tests' plug-in) is loaded from there by both programs.
plugin=$build/a_testmodul.so
[ -f "$plugin" ] || fail "Testmodul $plugin fehlt"
cp "$plugin" "$root/usr/lib/krumenwart/Extern/"
"$cli" module --data "$tmp/hof" >"$tmp/module.json" 2>"$tmp/module.err" || fail "krumenwart-cli module: $(cat "$tmp/module.err")"
grep -q '"Datei": "a_testmodul.so"' "$tmp/module.json" || fail "Ordner Extern neben dem Programm nicht gefunden: $(cat "$tmp/module.json")"
home=$tmp/home
mkdir -p "$home/run" && chmod 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/krumenwart" --data "$tmp/hof" >/dev/null 2>&1 &
gui=$!
loaded=no
for _ in $(seq 60); do
  if grep -qs "Load externe DLL a_testmodul.so" "$tmp/hof/Log/KRUMWART.log"; then loaded=yes; break; fi
  sleep 0.25
done
kill "$gui" 2>/dev/null || true
wait "$gui" 2>/dev/null || true
[ "$loaded" = yes ] || fail "krumenwart lädt Zusatzmodule nicht aus dem Ordner neben dem Programm"
rm "$root/usr/lib/krumenwart/Extern/a_testmodul.so"

# The handbook: as HTML pages under /usr/share/doc, and built into the program, which opens every chapter of
# it from the unpacked tree.
hb=$root/usr/share/doc/krumenwart/handbuch
for f in index.html schlaege.html massnahmen.html kommandozeile.html handbuch.index; do
  [ -s "$hb/$f" ] || fail "Handbuch: $f fehlt unter /usr/share/doc/krumenwart/handbuch"
done
ls "$hb"/bilder/*.png >/dev/null 2>&1 || fail "Handbuch: keine Bilder unter /usr/share/doc/krumenwart/handbuch/bilder"
# Every picture a page names lies beside it.
for page in "$hb"/*.html; do
  for pic in $({ grep -o 'src="bilder/[^"]*"' "$page" || true; } | sed 's/^src="//; s/"$//'); do
    [ -s "$hb/$pic" ] || fail "Handbuch: $(basename "$page") zeigt $pic, das fehlt"
  done
done
HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/krumenwart" --handbuch-pruefen >"$tmp/hb.out" 2>"$tmp/hb.err" \
  || fail "krumenwart --handbuch-pruefen: $(cat "$tmp/hb.err")"
grep -q '^Handbuch in Ordnung: [0-9]* Seiten' "$tmp/hb.out" || fail "Handbuch nicht geprüft: $(cat "$tmp/hb.out")"

# Manual pages name every command with its options.
# (unpacked to files first: grep -q ending a pipe early would fail it under pipefail)
zcat "$root/usr/share/man/man1/krumenwart-cli.1.gz" >"$tmp/cli.1"
zcat "$root/usr/share/man/man1/krumenwart.1.gz" >"$tmp/gui.1"
for cmd in $("$cli" --help | sed -n '/^Befehle:/,/^$/p' | sed '1d;$d' | awk '{print $1}'); do
  grep -q "^\.SS $cmd\$" "$tmp/cli.1" || fail "Handbuchseite ohne Befehl $cmd"
done
grep -q '\\-\\-data' "$tmp/gui.1" || fail "Handbuchseite krumenwart ohne --data"
grep -q 'handbuch' "$tmp/gui.1" || fail "Handbuchseite krumenwart ohne --handbuch"

desktop-file-validate "$root/usr/share/applications/krumenwart.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/de.krumenwart.Krumenwart.metainfo.xml" >"$tmp/as.log" 2>&1 \
  || { cat "$tmp/as.log"; fail "appstreamcli validate"; }
echo "Paket $(basename "$deb") in Ordnung"
