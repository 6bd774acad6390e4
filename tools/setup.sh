#!/usr/bin/env bash
# Installs what building gusharin needs (and, with --tests, what its tests
# need) from Debian's archive, then configures and builds one preset.
#
#   tools/setup.sh PRESET [--tests]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:?usage: tools/setup.sh PRESET [--tests]}
packages=(g++ cmake ninja-build qt6-base-dev qt6-multimedia-dev fonts-ipafont-gothic)
if [ "${2:-}" = "--tests" ]; then
    packages+=(desktop-file-utils libx11-dev libxfixes-dev xvfb xauth openbox xdotool x11-utils x11-xserver-utils x11-apps imagemagick
        pulseaudio pulseaudio-utils sox strace appstream lintian dpkg-dev file binutils)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "gusharin: installing ${missing[*]}" >&2
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
