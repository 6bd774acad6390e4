#!/usr/bin/env bash
# Installs what building gusharin needs (and, with --tests, what its tests
# need; with --fuzz, what the fuzz target needs; with --headless, what a
# virtual desktop to run it on needs; with --package, what packing it as a
# Debian package needs; with --gnome and --kwin, what playing it on GNOME
# Shell or KWin needs; with --windows, what building it for Windows and
# playing it under Wine need instead) from the archive of the Debian release
# it runs on, then configures and builds one preset.
#
#   tools/setup.sh PRESET [--tests | --fuzz | --headless | --package | --windows] [--gnome] [--kwin]
#
# Versioned names (the fuzzer's runtime) follow the clang that the release's
# own clang package depends on, so that one list serves every release. A
# package the release lacks is named in one line, with what needs it, and the
# rest is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: tools/setup.sh PRESET [--tests | --fuzz | --headless | --package | --windows] [--gnome] [--kwin]"
preset=${1:?$usage}
shift
say() { echo "gusharin: $*" >&2; }

# Each group: what needs it, then its packages. LLVM stands for the version
# of the release's clang.
groups=("the build|g++ cmake ninja-build qt6-base-dev libpulse-dev libx11-dev libxcb1-dev libxtst-dev libfontconfig-dev fonts-ipafont-gothic qt6-translations-l10n")
fuzzing="the fuzz run|clang libfuzzer-LLVM-dev libclang-rt-LLVM-dev"
packing="the Debian package|dpkg-dev file"
desktops="the GNOME and KWin check|xwayland xdg-desktop-portal dbus-daemon libglib2.0-bin python3-gi gir1.2-gtk-4.0 xdotool x11-utils imagemagick"
for option in "$@"; do
    case $option in
        --tests) groups+=(
            "the monitor suite|qt6-base-private-dev"
            "the X11 suites|desktop-file-utils libxfixes-dev xvfb xauth openbox xdotool x11-utils x11-xserver-utils x11-apps imagemagick"
            "the window-manager table|xfwm4 xfce4-panel fluxbox metacity dbus-daemon"
            "the screen reader's check|at-spi2-core python3-pyatspi dbus-daemon"
            "the Wayland suite|sway swaybg xwayland grim xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk libglib2.0-bin qt6-wayland libwayland-dev"
            "the sound suites|pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber sox"
            "$packing"
            "the end-to-end and package checks|strace appstream lintian binutils"
            "the shell checks|shellcheck"
            "$fuzzing") ;;
        --fuzz) groups+=("$fuzzing") ;;
        --headless) groups+=("a virtual desktop|xvfb xauth openbox xdotool x11-utils") ;;
        --package) groups+=("$packing") ;;
        # The build tools and the sounds' and icons' makers run here, the rest
        # under Wine, which shows Japanese in this machine's fonts.
        --windows) groups=(
            "the Windows build|g++ cmake ninja-build qt6-base-dev qt6-translations-l10n g++-mingw-w64-x86-64-posix nsis"
            "the check under Wine|wine wine64 fonts-ipafont-gothic xvfb xauth openbox xdotool x11-utils x11-xserver-utils x11-apps imagemagick pulseaudio pulseaudio-utils sox") ;;
        --gnome) groups+=("$desktops" "GNOME Shell's check|gnome-shell xdg-desktop-portal-gnome") ;;
        # The KDE portal builds its screenshot dialog, whose modules come with
        # the workspace, even when it asks nothing.
        --kwin) groups+=("$desktops" "KWin's check|kwin-wayland xdg-desktop-portal-kde plasma-workspace qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts") ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done

sudo=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then sudo=(sudo); fi
apt_updated=""
apt_update() {
    [ -z "$apt_updated" ] || return 0
    # Without root, what apt already knows has to do.
    [ "$(id -u)" -eq 0 ] || [ ${#sudo[@]} -gt 0 ] || return 0
    "${sudo[@]}" apt-get update -qq
    apt_updated=1
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# The major version of the clang that the release's clang package stands for.
llvm_version() {
    local depends
    depends=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null) ||
        { apt_update && depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p'); }
    grep -o 'clang-[0-9]\+' <<<"$depends" | head -n 1 | cut -d- -f2
}

missing=() needed_by=()
for group in "${groups[@]}"; do
    what=${group%%|*}
    list=${group#*|}
    if [[ $list == *LLVM* ]]; then
        llvm=$(llvm_version)
        [ -n "$llvm" ] || { say "the archive has no clang package; $what is left out"; continue; }
        list=${list//LLVM/$llvm}
    fi
    for package in $list; do
        # A package that two groups need is asked for once.
        [[ " ${missing[*]} " == *" $package "* ]] && continue
        installed "$package" || { missing+=("$package"); needed_by+=("$what"); }
    done
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
        say "these packages are missing; install them as root, then run this again:"
        echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    apt_update
    available=()
    for i in "${!missing[@]}"; do
        candidate=$(apt-cache policy "${missing[i]}" 2>/dev/null | sed -n 's/^ *Candidate: //p')
        if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then
            available+=("${missing[i]}")
        else
            say "this release's archive has no package ${missing[i]}, which ${needed_by[i]} needs; installing the rest"
        fi
    done
    if [ ${#available[@]} -gt 0 ]; then
        say "installing ${available[*]}"
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${available[@]}"
    fi
fi

# Qt's own build tools (rcc, moc) switch a locale that is not UTF-8 to
# C.UTF-8 themselves, since Qt 6.8 with four lines each time.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
