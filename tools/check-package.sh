#!/usr/bin/env bash
# Builds the Debian package (Release) in a clean Debian of a release, installs
# it on another clean system of that release made with debootstrap, as a user
# would with dpkg and apt, and starts the installed program there on a
# headless X server with a sound server whose only output is a null sink. It
# checks that the package's dependencies are enough, that the palette
# appears, that a desktop copy covers the screen with the copy, and that the
# sounds are found and heard.
#
#   tools/check-package.sh [bookworm | trixie | --all] [--cache FOLDER]
#
# The release: Debian 12 (bookworm) unless told otherwise; trixie is Debian
# 13; --all checks both.
# --cache  where the clean systems and the downloaded packages are kept
#          between runs, shared with the other checks that use them (default
#          /var/tmp/gusharin-clean-systems); a clean system is made anew when
#          it is older than 30 days
#
# Needs root for debootstrap, mount and chroot (through sudo otherwise) and
# the network to reach Debian's archive.
set -euo pipefail

# ---------------------------------------------------------------------------
# Inside the installed system, as root: install the package, then play.
if [ "${1:-}" = --inner ]; then
    deb=$2
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
    # shellcheck source=tests/harness/session.sh
    . /tmp/harness/session.sh
    # shellcheck source=tests/harness/play.sh
    . /tmp/harness/play.sh
    trap stop_started EXIT
    report=check-package
    work=/tmp/play
    mkdir -p "$work"
    apt_get() { apt-get -y -q -o Dpkg::Use-Pty=0 "$@" >>/tmp/apt.log 2>&1 || { tail -n 30 /tmp/apt.log >&2; fail "apt-get $* failed"; }; }

    apt_get update
    # "apt install ./gusharin.deb" would bring a sound server too, as apt
    # installs recommendations by default.
    apt-get install --simulate "$deb" >/tmp/simulate.log 2>&1 || { cat /tmp/simulate.log >&2; fail "apt cannot install the package"; }
    # PulseAudio, or PipeWire's server where the release prefers it.
    grep -Eq '^Inst (pulseaudio|pipewire-pulse) ' /tmp/simulate.log ||
        { grep '^Inst' /tmp/simulate.log >&2; fail "apt would install no sound server with the package"; }
    before=$(dpkg-query -W -f='${Package}\n' | sort)
    # dpkg alone stops at the missing dependencies; apt brings them (but not
    # the recommendations of a package it only mends).
    dpkg -i "$deb" >/tmp/dpkg.log 2>&1 || true
    apt_get -f install
    [ "$(dpkg-query -W -f='${db:Status-Abbrev}' gusharin 2>/dev/null)" = "ii " ] ||
        { cat /tmp/dpkg.log >&2; fail "gusharin is not installed"; }
    added=$(comm -13 <(echo "$before") <(dpkg-query -W -f='${Package}\n' | sort))
    step "installed gusharin $(dpkg-query -W -f='${Version}' gusharin) with dpkg -i and apt-get -f install, and $(($(echo "$added" | wc -l) - 1)) packages it needs"

    # Before anything for the test comes in: the package alone must be enough.
    program=/usr/games/gusharin
    if ldd "$program" | grep 'not found'; then fail "libraries are missing"; fi
    japanese_fonts=$(fc-list :lang=ja family | sort -u | paste -sd ';')
    [ -n "$japanese_fonts" ] || fail "no Japanese font came with the package"
    step "all libraries are there; Japanese fonts: $japanese_fonts"

    # The test's own tools, and the window manager and the sound server a
    # desktop has.
    apt_get install --no-install-recommends xvfb openbox xdotool x11-utils imagemagick pulseaudio pulseaudio-utils sox
    useradd --create-home player
    # Where a login shell of an ordinary user finds programs, as a desktop
    # session does: the desktop entry's command must be found there.
    # shellcheck disable=SC2016 # expanded by the player's login shell
    user_path=$(runuser -l player -c 'echo "$PATH"')
    exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/io.github.gusharin.gusharin.desktop)
    found=$(runuser -l player -c "command -v ${exec_line%% *}") ||
        fail "the desktop entry's command \"$exec_line\" is not on a user's PATH ($user_path)"
    step "the desktop entry starts $found"

    play=$work
    chown player: "$play"
    chmod 700 "$play"
    load_buttons cat /tmp/button-layout
    # Display numbers apart from those the tests use on the host, whose
    # servers share the abstract socket names with this system.
    start_xvfb 1280x800 /tmp/xvfb.log -retro || fail "Xvfb did not start"
    # The player's commands, with the environment of a desktop session.
    # setpriv replaces itself with the command, so that $! is the command's id.
    as_player=(setpriv --reuid=player --regid=player --init-groups env -i HOME=/home/player USER=player
        PATH="$user_path" XDG_RUNTIME_DIR="$play" DISPLAY="$DISPLAY" LANG=C.UTF-8)
    start_window_manager openbox "$play/openbox.log" "${as_player[@]}" || fail "openbox did not start"
    start_pulse "$play/pulse.log" "${as_player[@]}" || fail "PulseAudio did not start"
    sound=1 sound_as=("${as_player[@]}")
    step "Xvfb on $DISPLAY, openbox and PulseAudio with a null sink are running"

    since() { awk -v now="$(date +%s.%N)" -v start="$1" 'BEGIN { printf "%.1f", now - start }'; }

    # The screen as it is before the program: Xvfb's fine chequered pattern.
    shot before

    # shellcheck disable=SC2086 # the desktop entry's command and its arguments
    "${as_player[@]}" $exec_line 2>"$play/stderr" &
    pids+=($!)
    program_pid=$!
    started=$(date +%s.%N)
    find_palette
    step "the palette appeared after $(since "$started") s"
    # The palette with its frame and some room around it, where the window
    # manager may draw.
    read -r x y width height < <(geometry "$palette")
    palette_frame="$((x - 40)),$((y - 60)) $((x + width + 40)),$((y + height + 40))"

    # The copy button; the pointer then leaves the palette, so that no hint
    # shows.
    press copy
    xdotool mousemove 0 "$((screen_height - 1))"
    started=$(date +%s.%N)
    surface=$(wait_for_window --onlyvisible --name "$(exactly "$surface_caption")")
    wait_for_window --onlyvisible --name "$(exactly "$playing_caption")" >/dev/null
    copy_time=$(since "$started")
    read -r _ _ surface_width surface_height < <(geometry "$surface")
    [ "${surface_width}x$surface_height" = "${screen_width}x$screen_height" ] ||
        fail "the surface is ${surface_width}x$surface_height, the screen ${screen_width}x$screen_height"
    # The surface shows the copy: all of the screen but the palette is what
    # was there before.
    settled_shot after
    differing=$(differing_outside before after)
    if [ "$differing" != 0 ]; then
        where=$(convert "$play/a.png" "$play/b.png" -compose difference -composite -threshold 0 -format '%@' info:)
        fail "the surface does not show the copy: $differing pixels differ, within $where (the palette is at $x,$y)"
    fi
    step "the copy took $copy_time s, covers the screen (${surface_width}x$surface_height) and shows what was there"

    # A bomb on the copy, away from the palette, seen and heard at the sink.
    bomb_x=$((screen_width / 4)) bomb_y=$((screen_height / 4))
    last_shot=after
    use_tool bomb bomb.wav "$((bomb_x - 100)),$((bomb_y - 100)) $((bomb_x + 99)),$((bomb_y + 99))" mousemove "$bomb_x" "$bomb_y" click 1
    step "the bomb left $inside changed pixels and was heard at the sink (RMS $level)"

    kill -0 "$program_pid" 2>/dev/null || fail "the program ended by itself"
    if grep -q "gusharin: the sound\|there is no sound output" "$play/stderr"; then
        fail "the program did not find its sounds"
    fi
    # Nor anything else: a missing plug-in or font would show here first.
    [ ! -s "$play/stderr" ] || fail "the program printed messages"
    step "the program printed nothing on its error output"
    exit 0
fi

# ---------------------------------------------------------------------------
# On the host: build the package in one clean system, then install it in
# another.
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
usage="usage: tools/check-package.sh [bookworm | trixie | --all] [--cache FOLDER]"
# shellcheck source=tools/debian-root.sh
. "$source/tools/debian-root.sh"
cache=$debian_root_cache
release=bookworm
all=0
while [ $# -gt 0 ]; do
    case "$1" in
        bookworm | trixie) release=$1; shift ;;
        --all) all=1; shift ;;
        --cache) cache=$(realpath -m "${2:?$usage}"); shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
# shellcheck source=tools/clean-check.sh
. "$source/tools/clean-check.sh"
clean_check_start check-package "$self" "$([ "$all" -eq 1 ] && echo --all || echo "$release")" --cache "$cache"
say() { echo "check-package: $*"; }
start=$(date +%s)

trap debian_root_cleanup EXIT
name=$(debian_root_name "$release")
debian_root_make "$cache" "$release" | sed 's/^/check-package: /'

# The build, from the working tree as it is, in a system of the release.
debian_root_copy "$cache" "$release"
mkdir "$debian_root/build"
tar -C "$source" --exclude=./build --exclude=./.git -c . | tar -C "$debian_root/build" -x
say "building the package in a clean $name"
chroot "$debian_root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c \
    'cd /build && tools/setup.sh release --package >/tmp/build.log 2>&1 && cpack --preset deb >>/tmp/build.log 2>&1 &&
     QT_QPA_PLATFORM=offscreen build/release/tests/button_layout >/tmp/button-layout 2>>/tmp/build.log' </dev/null ||
    { tail -n 40 "$debian_root/tmp/build.log" >&2; say "FAILED: the package was not built"; exit 1; }
deb=$(find "$debian_root/build/build/release" -maxdepth 1 -name 'gusharin_*.deb' | head -n 1)
[ -n "$deb" ] || { say "FAILED: cpack made no package"; exit 1; }
packages=$(mktemp -d)
trap 'debian_root_cleanup; rm -rf "$packages"' EXIT
cp "$deb" "$packages/"
cp "$debian_root/tmp/button-layout" "$packages/"
deb=$packages/$(basename "$deb")
debian_root_cleanup
say "the package: $(basename "$deb")"

debian_root_copy "$cache" "$release"
root=$debian_root
cp "$deb" "$root/tmp/"
cp "$self" "$root/tmp/check-package.sh"
cp -r "$source/tests/harness" "$root/tmp/harness"
cp "$packages/button-layout" "$root/tmp/button-layout"

status=0
chroot "$root" /bin/bash /tmp/check-package.sh --inner "/tmp/$(basename "$deb")" || status=$?
verdict=PASSED
[ "$status" -eq 0 ] || verdict=FAILED
say "$verdict on $release in $(($(date +%s) - start)) s"
exit "$status"
