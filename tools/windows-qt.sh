#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from the Debian source of the Qt that this
# machine has, with MinGW-w64, once, into a cache folder named by Qt's
# version and the settings below, and prints that folder. Later runs find it
# there and build nothing. About an hour on two cores.
#
#   tools/windows-qt.sh [--cache FOLDER] [--prebuilt ARCHIVE | --prebuilt-only ARCHIVE]
#   tools/windows-qt.sh [--cache FOLDER] --pack FILE
#
# --cache          where the folder is kept (default /var/tmp/gusharin-qt-windows)
# --prebuilt       unpacks such a folder, packed, instead of building it, where
#                  it fits: its name is the folder's that this machine would
#                  build, and its sha256 is the one tools/windows-qt.sha256
#                  holds for that name. ARCHIVE may be a folder of archives,
#                  such as ../shared/windows-qt beside the checkout. Where it
#                  does not fit, one line says why, and Qt is built.
# --prebuilt-only  the same, but where it does not fit, says how to make one
#                  and fails rather than build for an hour (as CI does)
# --pack           packs the built folder into FILE (FOLDER-NAME.tar.xz) and
#                  records its sha256 in tools/windows-qt.sha256, for when
#                  Debian's Qt, the settings or the toolchain file change
#
# Needs root (through sudo otherwise) to install the compilers and Qt's host
# tools, and Debian's archive for the source.
set -euo pipefail
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
. "$source/tools/apt-archive.sh"
usage="usage: tools/windows-qt.sh [--cache FOLDER] [--prebuilt ARCHIVE | --prebuilt-only ARCHIVE | --pack FILE]"
cache=/var/tmp/gusharin-qt-windows
prebuilt=""
build_unless_prebuilt=1
pack=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cache) cache=$(realpath -m "${2:?$usage}"); shift 2 ;;
        --prebuilt) prebuilt=$(realpath -m "${2:?$usage}"); shift 2 ;;
        --prebuilt-only) prebuilt=$(realpath -m "${2:?$usage}"); build_unless_prebuilt=0; shift 2 ;;
        --pack) pack=$(realpath -m "${2:?$usage}"); shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
say() { echo "windows-qt: $*" >&2; }
# The archives this checkout trusts, by name, as sha256sum writes them.
known=$source/tools/windows-qt.sha256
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
# xz for the packed folders.
packages=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools qt6-base-dev cmake ninja-build dpkg-dev xz-utils)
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
name=qt-$upstream-mingw-$tag
prefix=$cache/$name

if [ -n "$pack" ]; then
    [ -e "$prefix/.built" ] || { say "nothing to pack: $prefix is not built; run tools/windows-qt.sh first"; exit 1; }
    [ "$(basename "$pack")" = "$name.tar.xz" ] || { say "the archive of $prefix is named $name.tar.xz"; exit 1; }
    say "packing $prefix into $pack"
    mkdir -p "$(dirname "$pack")"
    # In a steady order and owned by no one of this machine, so that it
    # unpacks the same anywhere.
    tar -C "$cache" --sort=name --owner=0 --group=0 --numeric-owner -cJf "$pack.part" "$name"
    mv "$pack.part" "$pack"
    sum=$(sha256sum "$pack" | cut -d' ' -f1)
    { grep -v "  $name.tar.xz\$" "$known" 2>/dev/null || true; echo "$sum  $name.tar.xz"; } | sort -k2 >"$known.part"
    mv "$known.part" "$known"
    say "sha256 $sum, $(du -h "$pack" | cut -f1) packed; recorded in $known, to be committed with the archive put in ../shared/windows-qt"
    exit 0
fi

# Why the prebuilt archive does not fit, or nothing when it was unpacked
# into the cache.
unpack_prebuilt() {
    local archive=$prebuilt sum expected unpack
    if [ -d "$prebuilt" ]; then
        archive=$prebuilt/$name.tar.xz
        if [ ! -e "$archive" ]; then
            local found
            found=$(cd "$prebuilt" && find . -maxdepth 1 -name 'qt-*.tar.xz' -printf '%f ' 2>/dev/null)
            echo "$prebuilt has no $name.tar.xz, which this machine would build (Debian's Qt $version, these settings and cmake/mingw-w64-x86_64.cmake)${found:+; it has ${found% }, made for another Qt, other settings or another toolchain file}"
            return
        fi
    elif [ ! -e "$prebuilt" ]; then
        echo "there is no $prebuilt"
        return
    elif [ "$(basename "$archive")" != "$name.tar.xz" ]; then
        echo "$archive is not $name.tar.xz, which this machine would build (Debian's Qt $version, these settings and cmake/mingw-w64-x86_64.cmake)"
        return
    fi
    expected=$(sed -n "s/^\([0-9a-f]\{64\}\)  $name\.tar\.xz\$/\1/p" "$known" 2>/dev/null)
    [ -n "$expected" ] || { echo "tools/windows-qt.sha256 knows no sha256 for $name.tar.xz"; return; }
    sum=$(sha256sum "$archive" | cut -d' ' -f1)
    [ "$sum" = "$expected" ] || { echo "$archive has the sha256 $sum, not $expected as tools/windows-qt.sha256 says"; return; }
    mkdir -p "$cache"
    unpack=$(mktemp -d "$cache/unpack.XXXXXX")
    if ! tar -C "$unpack" --no-same-owner -xJf "$archive" 2>"$unpack.log" || [ ! -e "$unpack/$name/.built" ]; then
        echo "$archive did not unpack into a built $name: $(tail -n 1 "$unpack.log")"
        rm -rf "$unpack" "$unpack.log"
        return
    fi
    rm -rf "$prefix" "$unpack.log"
    mv "$unpack/$name" "$prefix"
    rmdir "$unpack"
}

if [ -e "$prefix/.built" ]; then
    echo "$prefix"
    exit 0
fi
if [ -n "$prebuilt" ]; then
    misfit=$(unpack_prebuilt)
    if [ -z "$misfit" ]; then
        say "unpacked the prebuilt $name.tar.xz into $prefix"
        echo "$prefix"
        exit 0
    fi
    if [ "$build_unless_prebuilt" -eq 0 ]; then
        say "no prebuilt Qt for Windows fits: $misfit."
        say "make one where Qt for Windows can be built (about an hour on two cores): bash tools/windows-qt.sh && bash tools/windows-qt.sh --pack ../shared/windows-qt/$name.tar.xz, then commit tools/windows-qt.sha256 with it"
        exit 1
    fi
    say "building Qt for Windows, as no prebuilt one fits: $misfit"
fi

work=$cache/work-$upstream
mkdir -p "$work"
if [ ! -d "$work/src" ]; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    list=/etc/apt/sources.list.d/gusharin-qt-source.sources
    if ! apt-get source --print-uris "qt6-base=$version" >/dev/null 2>&1; then
        say "adding Debian's source packages for $codename to apt ($list)"
        archive=$(apt_archive)
        [ -n "$archive" ] || { say "this machine's apt sources name no Debian archive to take Qt's source from"; exit 1; }
        printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$archive" "$codename" "$codename" | "${sudo[@]}" tee "$list" >/dev/null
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
