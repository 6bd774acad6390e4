#!/usr/bin/env bash
# Installs the build into a scratch folder as a package would, checks that
# every file lands where a desktop looks for it and that the desktop entry is
# valid, then starts the installed program and checks that it finds all of
# its sounds.
#
#   installed-layout.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$1
source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
id=io.github.gusharin.gusharin
for file in bin/gusharin share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
    share/gusharin/sounds/{bomb,knife,crash,poison,gun}.wav share/man/man6/gusharin.6.gz share/doc/gusharin/copyright; do
    [ -f "$root/usr/$file" ] || { echo "installed-layout: $file was not installed" >&2; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/$id.desktop"

log="$root/stderr.log"
QT_QPA_PLATFORM=offscreen "$source/tests/pulse-session.sh" timeout 3 "$root/usr/bin/gusharin" 2>"$log" || true
if grep -q "gusharin: the sound\\|there is no sound output" "$log"; then
    echo "installed-layout: the installed program did not find its sounds:" >&2
    cat "$log" >&2
    exit 1
fi
echo "installed-layout: all files in place, the desktop entry is valid, the sounds are found"
