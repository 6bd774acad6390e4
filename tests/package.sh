#!/usr/bin/env bash
# Packs the build as a Debian package in a scratch folder and checks it with
# Debian's own tools and from outside: the AppStream metadata and the desktop
# entry are valid and agree with the icons, lintian has nothing to warn about,
# the package holds exactly the program's files with the right owners and
# modes, says the version the project has, and depends on every library the
# program loads, on a Japanese font and Qt's Japanese texts and, as
# recommendations, on a sound server and a screenshot portal with a backend for
# each desktop.
#
#   package.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package: $*" >&2
    exit 1
}

id=io.github.gusharin.gusharin
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
deb_version=$version-1

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/gusharin_${deb_version}_$architecture.deb
[ -f "$deb" ] || fail "cpack made $(ls "$work/out"/*.deb 2>/dev/null || echo nothing), not $(basename "$deb")"

# --- the control fields
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = gusharin ] || fail "the package is called \"$(field Package)\""
[ "$(field Version)" = "$deb_version" ] || fail "the package's version is $(field Version), the project's $version"
[ "$(field Architecture)" = "$architecture" ] || fail "the package is for $(field Architecture)"
[ "$(field Section)" = games ] || fail "the package is in the section \"$(field Section)\""
for name in Maintainer Homepage Description; do
    [ -n "$(field "$name")" ] || fail "the package has no $name"
done
# One alternative per line, without version restrictions.
clauses() { field "$1" | tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/  */ /g' -e 's/^ //' -e 's/ $//'; }
clauses Depends >"$work/depends"
clauses Recommends >"$work/recommends"
grep -qx 'fonts-ipafont-gothic | fonts-noto-cjk' "$work/depends" ||
    fail "the package does not depend on a Japanese font: $(field Depends)"
grep -qx 'qt6-translations-l10n' "$work/depends" ||
    fail "the package does not depend on Qt's Japanese texts: $(field Depends)"
grep -qx 'pulseaudio | pipewire-pulse' "$work/recommends" ||
    fail "the package does not recommend a sound server: $(field Recommends)"
# Opened at run time, so no dependency names it by itself.
grep -qx 'libpulse0' "$work/recommends" ||
    fail "the package does not recommend the sound server's client library: $(field Recommends)"
{ grep -qx 'xdg-desktop-portal' "$work/recommends" &&
    grep -qx 'xdg-desktop-portal-gnome | xdg-desktop-portal-kde | xdg-desktop-portal-wlr' "$work/recommends"; } ||
    fail "the package does not recommend a screenshot portal with its backends: $(field Recommends)"

# --- the files: exactly these, root's, with the modes Debian wants
cat >"$work/expected" <<EOF
./usr/games/gusharin
./usr/share/applications/$id.desktop
./usr/share/doc/gusharin/changelog.Debian.gz
./usr/share/doc/gusharin/copyright
./usr/share/gusharin/sounds/bomb.wav
./usr/share/gusharin/sounds/crash.wav
./usr/share/gusharin/sounds/gun.wav
./usr/share/gusharin/sounds/knife.wav
./usr/share/gusharin/sounds/poison.wav
./usr/share/lintian/overrides/gusharin
./usr/share/man/man6/gusharin.6.gz
./usr/share/metainfo/$id.metainfo.xml
EOF
for size in 16 22 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x$size/apps/$id.png" >>"$work/expected"
done
sort -o "$work/expected" "$work/expected"
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort >"$work/files"
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than these (- missing, + extra)"
awk '$2 != "root/root" ||
     ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
     ($1 ~ /^-/ && $6 == "./usr/games/gusharin" && $1 != "-rwxr-xr-x") ||
     ($1 ~ /^-/ && $6 != "./usr/games/gusharin" && $1 != "-rw-r--r--")' "$work/contents" >"$work/wrong-modes"
[ ! -s "$work/wrong-modes" ] || { cat "$work/wrong-modes" >&2; fail "these entries have the wrong owner or mode"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
changelog_version=$(zcat "$root/usr/share/doc/gusharin/changelog.Debian.gz" | sed -n '1s/^gusharin (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$deb_version" ] ||
    fail "the newest entry of packaging/changelog.Debian is for \"$changelog_version\", the package is $deb_version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream metadata has no release $version"

[[ "$(file -b "$root/usr/games/gusharin")" == *", stripped"* ]] || fail "the program is not stripped: $(file -b "$root/usr/games/gusharin")"

# Every library the program loads comes from a package it depends on.
readelf -d "$root/usr/games/gusharin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
[ -s "$work/needed" ] || fail "readelf found no libraries in the program"
# (Every pipe here reads to the end: under ctest a writer whose reader has
# gone gets an error rather than a quiet end.)
tr '|' '\n' <"$work/depends" | sed -e 's/^ *//' -e 's/ *$//' >"$work/depended-on"
while read -r library; do
    path=$(ldconfig -p | awk -v name="$library" '$1 == name && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "$library is not on this machine"
    # dpkg knows each library by one of its two paths, with or without /usr.
    owner=""
    for candidate in "$path" "/usr$path" "${path#/usr}"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p') || true
        [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no package on this machine has $path"
    grep -xF "$owner" "$work/depended-on" >/dev/null ||
        fail "the program loads $library from $owner, which the package does not depend on: $(field Depends)"
done <"$work/needed"

# --- the desktop entry and the AppStream metadata, with the icons they name
desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "the AppStream metadata is not valid"; }
appstreamcli validate-tree --no-net "$root" >"$work/appstream-tree.log" 2>&1 ||
    { cat "$work/appstream-tree.log" >&2; fail "the installed AppStream metadata does not fit the installed files"; }
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$id" ] || fail "the desktop entry's icon is \"$icon\", not $id"
grep -q "<icon type=\"stock\">$id</icon>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream metadata names another icon than $id"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/games/$exec_name" ] || fail "the desktop entry starts \"$exec_name\", which is not in /usr/games"

# --- lintian: no error and no warning, beyond what the package itself overrides
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian found problems"
fi

echo "package: $(basename "$deb") is valid: files, modes, version, dependencies, desktop entry, AppStream metadata, lintian"
