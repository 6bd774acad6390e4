#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from the Debian source of the Qt that this
# machine has, with MinGW-w64, once, into a cache folder named by Qt's
# version and the settings below, and prints that folder. Later runs find it
# there and build nothing. About an hour on two cores.
#
#   tools/windows-qt.sh [--cache FOLDER]     (default /var/tmp/gusharin-qt-windows)
#
# Needs root (through sudo otherwise) to install the compilers and Qt's host
# tools, and Debian's archive for the source.
set -euo pipefail
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
cache=/var/tmp/gusharin-qt-windows
[ "${1:-}" = --cache ] && cache=$(realpath -m "$2")
say() { echo "windows-qt: $*" >&2; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Only what the program and its tests use. Shared libraries, so that the
# packages carry exactly the DLLs the executables name. Tablet input needs
# wintab.h, which Debian's source leaves out; OpenGL stays, as the Windows
# platform plugin of Qt 6.4 does not compile without it.
settings=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_tabletevent=OFF
)

# Qt's host tools, and qt6-base-dev for where the cross build finds them
# (Qt6HostInfo).
packages=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools qt6-base-dev cmake ninja-build dpkg-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The same Qt as the host tools that the cross build runs.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
upstream=${version%%+*}
tag=$(printf '%s\n' "$version" "${settings[@]}" "$(cat "$source/cmake/mingw-w64-x86_64.cmake")" | sha256sum | cut -c1-10)
prefix=$cache/qt-$upstream-mingw-$tag
if [ -e "$prefix/.built" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/work-$upstream
mkdir -p "$work"
if [ ! -d "$work/src" ]; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    list=/etc/apt/sources.list.d/gusharin-qt-source.sources
    if ! apt-get source --print-uris "qt6-base=$version" >/dev/null 2>&1; then
        say "adding Debian's source packages for $codename to apt ($list)"
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$codename" "$codename" | "${sudo[@]}" tee "$list" >/dev/null
        "${sudo[@]}" apt-get update -qq
    fi
    say "fetching the source of qt6-base $version"
    rm -rf "$work/unpack"
    mkdir -p "$work/unpack"
    (cd "$work/unpack" && apt-get source -qq "qt6-base=$version" >/dev/null)
    mv "$work/unpack"/qt6-base-*/ "$work/src"
    rm -rf "$work/unpack"
fi

say "configuring Qt $upstream for Windows into $prefix"
cmake -S "$work/src" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${settings[@]}" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; exit 1; }
say "building (about an hour on two cores; the log is $work/build.log)"
cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
touch "$prefix/.built"
rm -rf "$work"
echo "$prefix"
