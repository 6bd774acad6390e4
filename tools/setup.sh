#!/usr/bin/env bash
# Installs what building gusharin needs (and, with --tests, what its tests
# need; with --fuzz, what the fuzz target needs; with --headless, what a
# virtual desktop to run it on needs) from Debian's archive, then configures
# and builds one preset.
#
#   tools/setup.sh PRESET [--tests | --fuzz | --headless]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:?usage: tools/setup.sh PRESET [--tests | --fuzz | --headless]}
packages=(g++ cmake ninja-build qt6-base-dev libpulse-dev libx11-dev libxcb1-dev libxtst-dev libfontconfig-dev fonts-ipafont-gothic qt6-translations-l10n)
fuzzing=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
if [ "${2:-}" = "--tests" ]; then
    packages+=(desktop-file-utils libxfixes-dev xvfb xauth openbox xdotool x11-utils x11-xserver-utils x11-apps imagemagick
        xfwm4 xfce4-panel fluxbox metacity dbus-daemon
        sway swaybg xwayland grim xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk libglib2.0-bin
        pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber sox strace appstream lintian dpkg-dev file binutils "${fuzzing[@]}")
elif [ "${2:-}" = "--fuzz" ]; then
    packages+=("${fuzzing[@]}")
elif [ "${2:-}" = "--headless" ]; then
    packages+=(xvfb xauth openbox xdotool x11-utils)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "gusharin: these packages are missing; install them as root, then run this again:" >&2
            echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "gusharin: installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
