#!/usr/bin/env bash
# Plays the program on the Wayland desktops that a user is most likely to
# have, each headless in a private session of its own (tests/private-session.sh:
# as nobody, in private namespaces, on private session and system buses):
#
#   desktop | compositor                                     | portal backend
#   gnome   | gnome-shell --headless --wayland, with XWayland | xdg-desktop-portal-gnome
#   kwin    | kwin_wayland --virtual --xwayland               | xdg-desktop-portal-kde
#
# On each, a maximised native Wayland window of noise has the focus; the real
# program, built from this tree, copies the desktop twice with a click on its
# copy button, and the native window changes its picture after each copy. It
# checks that the windows run on XWayland, that there is a surface on each
# monitor, across it but for the desktop's own panels, that each shows the
# desktop as the portal showed it before the copy (outside the palette), and
# so covers the native window, that the palette is above the surface, that a
# palette moved by the desktop itself comes back there after a third copy,
# and that no picture file is left behind. Where the portal's picture is
# larger than XWayland's screen (a scaled monitor) the pixels that differ
# are told instead.
# The portal's screenshots and every log are kept in --shots, to look at
# (DESKTOP, or DESKTOP-2 with two monitors).
# A desktop that cannot read its own screen here is said and skipped (exit
# status 77 when nothing failed).
#
#   tools/check-wayland-desktops.sh [--release RELEASE] [--cache FOLDER] [--shots DIR] [--monitors 1|2] [gnome] [kwin]
#
# --monitors two: GNOME with virtual monitors of 1920x1080 and 1280x1024,
#            KWin with two virtual outputs of 1920x1080, side by side; the
#            second has a native window of its own, full screen there
# --release  the desktops of another Debian release (trixie: GNOME Shell 48,
#            Plasma 6), in a clean system of it made by tools/debian-root.sh,
#            where this tree is copied into root's home and built
# --cache    where that clean system and apt's downloads are kept between
#            runs, shared with the other checks that use them (default
#            /var/tmp/gusharin-clean-systems)
#
# Installs what it needs with tools/setup.sh (the desktops are large); needs
# root.
set -euo pipefail

here=$(dirname "$(realpath "$0")")

# ---------------------------------------------------------------------------
# Inside the private session, as nobody: one desktop, one program.
if [ "${1:-}" = --inner ]; then
    desktop=$2 build=$3 monitors=$4
    out=$SESSION_FOLDER/out
    # The report goes out with the screenshots: the desktop's own services
    # write to standard output too.
    run=$desktop$([ "$monitors" = 1 ] || echo "-$monitors")
    say() { echo "check-wayland-desktops: $run: $*" >>"$out/report"; }
    logs=$SESSION_FOLDER/home/logs
    mkdir -p "$logs"
    # shellcheck source=tests/harness/session.sh
    . "$here/../tests/harness/session.sh"
    # shellcheck source=tests/harness/play.sh
    . "$here/../tests/harness/play.sh"
    work=$logs
    # The logs go out with the screenshots.
    trap 'stop_started; cp "$logs"/*.log "$out/"' EXIT
    fail() {
        say "FAIL: $*"
        {
            [ -s "$logs/compositor.log" ] && { echo "--- the desktop's last messages:"; tail -n 20 "$logs/compositor.log"; }
            [ -s "$logs/program.log" ] && { echo "--- the program's messages:"; cat "$logs/program.log"; }
        } >>"$out/report"
        exit 1
    }
    # 77, as for a session that cannot be made: nothing was found wrong.
    cannot() {
        say "CANNOT BE CHECKED HERE: $*"
        exit 77
    }
    set -E
    trap 'fail "the command on line $LINENO failed"' ERR
    # Waits until the command succeeds; fails with the message if it never does.
    wait_for() {
        local message=$1
        shift
        wait_until "$@" || fail "$message"
    }
    # KWin now and then breaks off handing a screenshot to its portal, which
    # then answers that it failed; a user would try again.
    shot() {
        for _ in 1 2 3; do python3 "$here/wayland-check/portal-screenshot.py" "$out/$1.png" && return 0; done
        fail "no screenshot through the portal"
    }

    # The desktop's own services may call the portal as the desktop starts
    # (KWin 6 does), and the portal chooses its backend by the desktop it
    # is told of when it starts: the session's services hear of the desktop
    # first.
    name_desktop() {
        export "${@?}"
        dbus-update-activation-environment "${@%%=*}"
    }

    start_gnome() {
        name_desktop XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
        # Nothing that comes and goes over the windows between two
        # screenshots: banners, animations, the screen's dimming.
        gsettings set org.gnome.desktop.notifications show-banners false
        gsettings set org.gnome.desktop.interface enable-animations false
        gsettings set org.gnome.desktop.session idle-delay 0
        # Unsafe mode lets the check move a window through the shell's own
        # code, as the user's move keys do.
        # The second monitor is of another size, so that a surface put on
        # the wrong one shows.
        second=()
        [ "$monitors" = 1 ] || second=(--virtual-monitor 1280x1024)
        gnome-shell --headless --wayland --virtual-monitor 1920x1080 "${second[@]}" --unsafe-mode >"$logs/compositor.log" 2>&1 &
        pids+=($!)
        xwayland_authority() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | sed -n 1p; }
        gnome_up() { [ -S "$XDG_RUNTIME_DIR/wayland-0" ] && [ -S /tmp/.X11-unix/X0 ] && [ -n "$(xwayland_authority)" ]; }
        wait_for "GNOME Shell did not start with XWayland" gnome_up
        WAYLAND_DISPLAY=wayland-0 DISPLAY=:0 XAUTHORITY=$(xwayland_authority)
        # The shell starts in its overview, over every window.
        overview() {
            gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
                --method "org.freedesktop.DBus.Properties.$1" org.gnome.Shell OverviewActive "${@:2}"
        }
        overview_shown() { overview Get 2>/dev/null | grep -q true; }
        wait_for "GNOME Shell showed no overview" overview_shown
        overview Set '<false>' >/dev/null
        # Granted as a user grants it in the first dialog; the portal then
        # asks no more.
        gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
            --object-path /org/freedesktop/impl/portal/PermissionStore \
            --method org.freedesktop.impl.portal.PermissionStore.SetPermission screenshot true screenshot '' "['yes']" >/dev/null
    }

    start_kwin() {
        # The KDE portal answers "cancelled" where the folder it writes to is missing.
        mkdir -p "$HOME/Pictures"
        # Its binary carries file capabilities, which a container may refuse
        # to run; a copy carries none.
        cp /usr/bin/kwin_wayland "$SESSION_FOLDER/kwin_wayland"
        name_desktop XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true
        # A Plasma session names its major version, which is KWin's.
        name_desktop KDE_SESSION_VERSION="$("$SESSION_FOLDER/kwin_wayland" --version | grep -o '[0-9]\+' | sed -n 1p)"
        # What KWin starts first tells where its displays are.
        printf '#!/bin/sh\nenv >"%s"\n' "$logs/kwin.environment" >"$logs/tell-environment"
        chmod +x "$logs/tell-environment"
        "$SESSION_FOLDER/kwin_wayland" --virtual --xwayland --width 1920 --height 1080 --output-count "$monitors" "$logs/tell-environment" \
            >"$logs/compositor.log" 2>&1 &
        pids+=($!)
        wait_for "KWin did not start with XWayland" grep -qs "^DISPLAY=" "$logs/kwin.environment"
        for name in WAYLAND_DISPLAY DISPLAY XAUTHORITY; do
            printf -v "$name" %s "$(sed -n "s/^$name=//p" "$logs/kwin.environment")"
        done
        # KWin reads its screen for the portal with its screenshot effect,
        # which needs OpenGL. KWin 5 drew with OpenGL in software without any
        # graphics device; KWin 6 draws with OpenGL only on a DRM render
        # node, and with QPainter where there is none.
        if gdbus call --session --dest org.kde.KWin --object-path /Effects \
            --method org.kde.kwin.Effects.isEffectSupported screenshot | grep -q false; then
            compositing=$(gdbus call --session --dest org.kde.KWin --object-path /Compositor \
                --method org.freedesktop.DBus.Properties.Get org.kde.kwin.Compositing compositingType | tr -dc 'a-z0-9')
            nodes=$(shopt -s nullglob; echo /dev/dri/renderD*)
            cannot "KWin offers no screenshot: it composites with $compositing, not OpenGL (DRM render nodes here: ${nodes:-none}), so neither its portal nor the program can read this desktop"
        fi
    }

    case $desktop in
        gnome) start_gnome ;;
        kwin) start_kwin ;;
    esac
    export WAYLAND_DISPLAY DISPLAY XAUTHORITY
    dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY

    # The monitors as XWayland tells them, "x y width height" a line, left
    # to right (KWin tells no physical size: -1 millimetres). The first X
    # client starts XWayland, which may not answer it: it is asked again.
    monitors_shown() {
        timeout 5 xrandr --listmonitors 2>/dev/null |
            sed -n 's|^ *[0-9]*: [^ ]* \([0-9]*\)/[-0-9]*x\([0-9]*\)/[-0-9]*+\([0-9]*\)+\([0-9]*\) .*|\3 \4 \1 \2|p' |
            sort -n -k1,1 -k2,2 >"$logs/monitors"
        [ "$(wc -l <"$logs/monitors")" = "$monitors" ]
    }
    wait_until monitors_shown || fail "XWayland shows $(wc -l <"$logs/monitors") monitors, not $monitors: $(xrandr --listmonitors 2>&1)"
    mapfile -t monitor <"$logs/monitors"
    say "monitors: $(paste -sd';' "$logs/monitors")"
    # What the desktop says is free of its own panels: one work area over
    # all the monitors, and GTK's one a monitor where the desktop writes
    # them (GNOME's top bar is no X window, and reserves its place only
    # there).
    say "work areas: $(xprop -root _NET_WORKAREA _GTK_WORKAREAS_D0 2>&1 | tr '\n' ';')"
    # The part of the monitor "x y width height" free of the desktop's
    # panels: GTK's area that lies on it, else the work area there.
    free_on() {
        local mx my mw mh values
        read -r mx my mw mh <<<"$1"
        values=$(xprop -root -notype _GTK_WORKAREAS_D0 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
        [ -n "$values" ] || values=$(xprop -root -notype _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d , | cut -d' ' -f1-4)
        # shellcheck disable=SC2086 # four numbers a rectangle
        printf '%s %s %s %s\n' $values | awk -v mx="$mx" -v my="$my" -v mw="$mw" -v mh="$mh" '
            { x0 = $1 > mx ? $1 : mx; y0 = $2 > my ? $2 : my
              x1 = $1 + $3 < mx + mw ? $1 + $3 : mx + mw; y1 = $2 + $4 < my + mh ? $2 + $4 : my + mh
              if (x1 > x0 && y1 > y0 && (!found || (x1 - x0) * (y1 - y0) > best)) { found = 1; best = (x1 - x0) * (y1 - y0); area = x0 " " y0 " " x1 - x0 " " y1 - y0 } }
            END { print found ? area : mx " " my " " mw " " mh }'
    }

    # The user's work: a native window that shows red, then noise (a copy
    # off by one pixel shows), then red again, the other picture at each
    # SIGUSR1. With two monitors the second has a window of its own, full
    # screen there, blue, then other noise.
    convert -size 1920x1080 xc:red "$logs/red.png"
    convert -size 1920x1080 xc:gray +noise Random -depth 8 "$logs/noise.png"
    convert -size 1280x1024 xc:blue "$logs/blue.png"
    convert -size 1280x1024 xc:gray -seed 2 +noise Random -depth 8 "$logs/noise2.png"
    native=()
    native_window() {
        GDK_BACKEND=wayland python3 "$here/wayland-check/native-window.py" "$@" >"$logs/native${#native[@]}.log" 2>&1 &
        pids+=($!)
        native+=($!)
        wait_for "the native window was not shown" grep -q "^shown" "$logs/native$((${#native[@]} - 1)).log"
    }
    native_window "$logs/red.png" "$logs/noise.png"
    [ "$monitors" = 1 ] || native_window "$logs/blue.png" "$logs/noise2.png" 1
    swaps=0
    swapped() { for log in "$logs"/native*.log; do [ "$(grep -c "^swapped" "$log")" -ge "$1" ] || return 1; done; }
    other_picture() {
        kill -USR1 "${native[@]}"
        swaps=$((swaps + 1))
        wait_for "the native window did not change its picture" swapped "$swaps"
    }
    # The portal's pictures line up with XWayland's pixels where they are
    # as large as its screen: every monitor at scale 1.
    screen=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    # The desktop with each picture, once two screenshots agree.
    steady_shot() {
        shot "$1"
        for _ in $(seq 10); do
            shot again
            [ "$(pixels_differing "$out/$1.png" "$out/again.png")" = 0 ] && { rm "$out/again.png"; return 0; }
            mv "$out/again.png" "$out/$1.png"
        done
        fail "the desktop did not hold still"
    }
    steady_shot red
    other_picture
    steady_shot noise
    picture=$(identify -format %wx%h "$out/noise.png")
    lined_up=$([ "$picture" = "$screen" ] && echo yes || echo no)
    fit=()
    [ "$lined_up" = yes ] || fit=(-resize "$screen!")
    [ "$lined_up" = yes ] || say "the portal's pictures are $picture for a screen of $screen: the monitors are scaled, and the copy is compared at the screen's size"
    # Each monitor shows a native window that changes: else a surface that
    # does not cover it would go unseen.
    for area in "${monitor[@]}"; do
        read -r mx my mw mh <<<"$area"
        for name in red noise; do convert "$out/$name.png" "${fit[@]}" -crop "${mw}x$mh+$mx+$my" +repage "$logs/$name.monitor.png"; done
        [ "$(pixels_differing "$logs/red.monitor.png" "$logs/noise.monitor.png")" -gt $((mw * mh / 2)) ] ||
            fail "the native windows do not fill the monitor at $mx,$my ${mw}x$mh"
    done

    # Every picture file anywhere the desktop's services may write, but the
    # check's own and the tree handed to the session.
    pictures() { { find /tmp \( -path "$out" -o -path "$logs" -o -path "$SESSION_FOLDER/handed" \) -prune -o -type f -print 2>/dev/null || true; } |
        while read -r file; do if identify "$file" >/dev/null 2>&1; then echo "$file"; fi; done | sort; }
    pictures >"$logs/pictures.before"

    QT_QPA_PLATFORM=offscreen load_buttons "$build/tests/button_layout"
    palette=""
    "$build/gusharin" >"$logs/program.log" 2>&1 &
    pids+=($!)
    program_pid=$!
    # The program's own windows, not the frames that a window manager may
    # name after them (GNOME 48's frames are X windows of another client).
    program_windows_named() { xdotool search --all --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null || true; }
    program_window() { program_windows_named "$1" | sed -n 1p; }
    palette_found() { palette=$(program_window "$(exactly "$palette_caption")") && [ -n "$palette" ]; }
    wait_for "no palette appeared on XWayland" palette_found
    surface_hidden() { [ -z "$(program_window "$(exactly "$surface_caption")")" ]; }
    # One surface a monitor.
    surfaces() { program_windows_named "$(exactly "$surface_caption")"; }
    copy_ended() { [ "$(surfaces | wc -l)" = "$monitors" ] && [ -n "$(program_window "$(exactly "$playing_caption")")" ]; }
    # Within the surface, outside the palette with its title bar and its
    # shadow (over 50 pixels wide under KWin).
    surface_but_palette() {
        convert "$out/$1.png" "${fit[@]}" -fill black -draw "rectangle $((px - 80)),$((py - 120)) $((px + pw + 80)),$((py + ph + 80))" \
            -crop "${sw}x$sh+$sx+$sy" +repage "$logs/$1.cut.png"
    }
    # The monitor that holds the surface's top left corner, as "x y width
    # height".
    monitor_of() {
        local area mx my mw mh
        for area in "${monitor[@]}"; do
            read -r mx my mw mh <<<"$area"
            if [ "$sx" -ge "$mx" ] && [ "$sy" -ge "$my" ] && [ "$sx" -lt $((mx + mw)) ] && [ "$sy" -lt $((my + mh)) ]; then
                echo "$area"
                return 0
            fi
        done
        return 1
    }

    # Each copy hides both windows, reads the desktop and shows them again;
    # the surface must then cover the native window whatever it shows next,
    # the second time too, when the native window has had the focus back.
    round=0
    for copied in noise red; do
        round=$((round + 1))
        now=$([ "$copied" = noise ] && echo red || echo noise)
        # KWin now and then breaks off handing the picture to its portal too;
        # the program then says so, and a user presses the button again.
        for attempt in 1 2 3; do
            refused=$(grep -c "could not be copied" "$logs/program.log" || true)
            pressed=$(date +%s%N)
            press copy
            wait_for "the surface was not hidden for the copy" surface_hidden
            wait_for "the copy did not end" copy_ended
            [ "$(grep -c "could not be copied" "$logs/program.log" || true)" = "$refused" ] && break
            say "copy $round: the desktop refused the program's screenshot (try $attempt)"
            [ "$attempt" -lt 3 ] || fail "copy $round: the desktop refused the program's screenshot three times"
        done
        say "copy $round: the palette and the surfaces are XWayland windows; the copy took $((($(date +%s%N) - pressed) / 1000000)) ms"
        other_picture
        shot "over-$now"
        read -r px py pw ph < <(geometry "$palette")
        # Every surface is looked at before the round fails, to tell the
        # whole story.
        covered=() faults=()
        for surface in $(surfaces); do
            read -r sx sy sw sh < <(geometry "$surface")
            area=$(monitor_of) || fail "copy $round: the surface at $sx,$sy ${sw}x$sh lies on no monitor of $(paste -sd';' "$logs/monitors")"
            [[ " ${covered[*]} " != *" ${area// /,} "* ]] || fail "copy $round: two surfaces on the monitor at ${area// /,}"
            covered+=("${area// /,}")
            # The surface covers its monitor but for what the desktop keeps
            # to itself there (GNOME's top bar), and nothing beyond it. What
            # it shows on the monitor is compared all the same.
            read -r mx my mw mh <<<"$area"
            free=$(free_on "$area")
            misplaced=""
            if [ "$sx $sy $sw $sh" != "$free" ]; then
                misplaced="the surface at $sx,$sy ${sw}x$sh does not cover its monitor's free area at ${free// /,}"
                sw=$((sw < mx + mw - sx ? sw : mx + mw - sx)) sh=$((sh < my + mh - sy ? sh : my + mh - sy))
            fi
            for name in "$copied" "$now" "over-$now"; do surface_but_palette "$name"; done
            differing=$(pixels_differing "$logs/$copied.cut.png" "$logs/over-$now.cut.png")
            if [ -n "$misplaced" ]; then
                faults+=("copy $round: $misplaced; on the monitor, at $sx,$sy ${sw}x$sh, $differing pixels of it differ from the desktop as it was, outside the palette")
            elif [ "$differing" != 0 ] && [ "$lined_up" = yes ]; then
                through=$((sw * sh - $(pixels_differing "$logs/$now.cut.png" "$logs/over-$now.cut.png")))
                faults+=("copy $round: the surface at $sx,$sy ${sw}x$sh does not show the desktop as it was: $differing pixels differ outside the palette, $through of them show the native window as it is now")
            elif [ "$lined_up" = yes ]; then
                say "copy $round: the surface on the monitor at ${area// /,} covers the native window at $sx,$sy ${sw}x$sh with the copy of its $copied"
            else
                say "copy $round: the surface on the scaled monitor at ${area// /,} covers the native window at $sx,$sy ${sw}x$sh; $differing pixels of it differ from the desktop as it was, outside the palette"
            fi
        done
        [ ${#faults[@]} -eq 0 ] || { for fault in "${faults[@]:1}"; do say "FAIL: $fault"; done; fail "${faults[0]}"; }

        for name in "$copied" "over-$now"; do convert "$out/$name.png" "${fit[@]}" -crop "${pw}x$ph+$px+$py" +repage "$logs/$name.palette.png"; done
        shown=$(pixels_differing "$logs/$copied.palette.png" "$logs/over-$now.palette.png")
        [ "$shown" -gt $((pw * ph / 2)) ] || fail "copy $round: the palette is not above the surface: $shown of its $((pw * ph)) pixels show"
        say "copy $round: the palette is above the surface ($shown of its $((pw * ph)) pixels show)"
    done

    # The user moves the palette with the desktop's own move, and copies
    # again: the palette comes back where the user left it. Input sent to
    # XWayland never reaches the desktop's own moves, so the desktop is told
    # as its move keys end: the shell's own code, the KWin script.
    place() { geometry "$palette" | cut -d' ' -f1-2; }
    placed_at() { [ "$(place)" = "$1" ]; }
    moved_from() { [ "$(place)" != "$1" ]; }
    read -r px py _ < <(geometry "$palette")
    caption=$playing_caption
    case $desktop in
        gnome)
            gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval \
                "const w = global.display.list_all_windows().find(w => w.get_title() === '$caption');
                 const f = w.get_frame_rect(); w.move_frame(true, f.x + 200, f.y + 120); true" >"$logs/move.log" 2>&1 ;;
        kwin)
            cat >"$logs/move-palette.js" <<SCRIPT
const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
const palette = windows.find(w => w.caption === "$caption");
const frame = palette.frameGeometry;
palette.frameGeometry = { x: frame.x + 200, y: frame.y + 120, width: frame.width, height: frame.height };
SCRIPT
            gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.loadScript \
                "$logs/move-palette.js" move-palette >"$logs/move.log" 2>&1
            gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.start >>"$logs/move.log" 2>&1 ;;
    esac
    wait_until moved_from "$px $py" || fail "the desktop did not move the palette from $px,$py: $(cat "$logs/move.log")"
    wait_for "the moved palette did not come to rest" holds_still "$palette"
    moved=$(place)
    press copy
    wait_for "the surface was not hidden for the copy after the move" surface_hidden
    wait_for "the copy after the move did not end" copy_ended
    wait_until placed_at "$moved" || fail "the palette moved by the desktop to ${moved/ /,} came back at $(place | tr ' ' ,)"
    say "moved by the desktop from $px,$py to ${moved/ /,}, the palette comes back there after a copy"

    left=$(comm -13 "$logs/pictures.before" <(pictures))
    [ -z "$left" ] || fail "pictures were left behind: $left"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended by itself"
    say "no picture file is left behind"
    exit 0
fi

# ---------------------------------------------------------------------------
# On the host: install, build, then each desktop in a session of its own.
usage="usage: tools/check-wayland-desktops.sh [--release RELEASE] [--cache FOLDER] [--shots DIR] [--monitors 1|2] [gnome] [kwin]"
# shellcheck source=tools/debian-root.sh
. "$here/debian-root.sh"
shots=""
release=""
cache=$debian_root_cache
monitors=1
desktops=()
while [ $# -gt 0 ]; do
    case "$1" in
        --shots) shots=$(realpath -m "${2:?$usage}"); shift 2 ;;
        --release) release=${2:?$usage}; shift 2 ;;
        --cache) cache=$(realpath -m "${2:?$usage}"); shift 2 ;;
        --monitors) monitors=${2:?$usage}; shift 2 ;;
        gnome | kwin) desktops+=("$1"); shift ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ ${#desktops[@]} -gt 0 ] || desktops=(gnome kwin)
[[ "$monitors" =~ ^[12]$ ]] || { echo "$usage" >&2; exit 2; }
# Each run keeps its pictures apart: gnome, gnome-2 for two monitors.
suffix=$([ "$monitors" = 1 ] || echo "-$monitors")
[ "$(id -u)" -eq 0 ] || { echo "check-wayland-desktops: needs root, to run each desktop as nobody in namespaces of its own" >&2; exit 1; }
top=$(realpath "$here/..")

if [ -n "$release" ]; then
    [[ " ${debian_root_releases[*]} " == *" $release "* ]] || { echo "$usage (RELEASE: ${debian_root_releases[*]})" >&2; exit 2; }
    start=$(date +%s)
    trap debian_root_cleanup EXIT
    debian_root_make "$cache" "$release" | sed 's/^/check-wayland-desktops: /'
    debian_root_copy "$cache" "$release"
    # The tree as it is, in root's home, where only root may go, as a user's
    # own checkout would be.
    mkdir -p "$debian_root/root/gusharin"
    tar -C "$top" --exclude=./build --exclude=./.git -c . | tar -C "$debian_root/root/gusharin" -x
    echo "check-wayland-desktops: the desktops of a clean $(debian_root_name "$release"), in $debian_root"
    status=0
    chroot "$debian_root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash /root/gusharin/tools/check-wayland-desktops.sh --shots /root/shots --monitors "$monitors" "${desktops[@]}" </dev/null || status=$?
    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        for desktop in "${desktops[@]}"; do
            rm -rf "${shots:?}/$desktop$suffix"
            [ ! -d "$debian_root/root/shots/$desktop$suffix" ] || cp -r "$debian_root/root/shots/$desktop$suffix" "$shots/"
        done
    fi
    echo "check-wayland-desktops: $release took $(($(date +%s) - start)) s"
    exit "$status"
fi

"$here/setup.sh" release "${desktops[@]/#/--}" >/dev/null

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=() skipped=()
for desktop in "${desktops[@]}"; do
    run=$desktop$suffix
    status=0
    started=$(date +%s)
    # The session is handed the tree, which nobody may not reach where it
    # is (in root's home, say). Everything the session started ends with it.
    timeout 300 "$top/tests/private-session.sh" --system-bus --hand "$top" checkout --out "$results/$run" -- \
        /tmp/session/handed/checkout/tools/check-wayland-desktops.sh --inner "$desktop" \
        /tmp/session/handed/checkout/build/release "$monitors" >"$results/$run.log" 2>&1 || status=$?
    mkdir -p "$results/$run"
    mv "$results/$run.log" "$results/$run/session.log"
    cat "$results/$run/report" 2>/dev/null || true
    if [ "$status" -eq 124 ]; then
        echo "check-wayland-desktops: $run: did not end within 300 s; the session's last messages:"
        tail -n 20 "$results/$run/session.log"
    elif [ ! -f "$results/$run/report" ]; then
        tail -n 20 "$results/$run/session.log"
    fi
    if [ -n "$shots" ]; then
        rm -rf "${shots:?}/$run"
        mkdir -p "$shots"
        cp -r "$results/$run" "$shots/"
    fi
    if [ "$status" -eq 0 ]; then
        echo "check-wayland-desktops: $run: PASS in $(($(date +%s) - started)) s"
    elif [ "$status" -eq 77 ]; then
        echo "check-wayland-desktops: $run: SKIPPED"
        skipped+=("$run")
    else
        echo "check-wayland-desktops: $run: FAIL"
        failed+=("$run")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "check-wayland-desktops: FAIL (${failed[*]})"; exit 1; }
[ ${#skipped[@]} -eq 0 ] || { echo "check-wayland-desktops: SKIPPED (${skipped[*]}); nothing was found wrong on the others"; exit 77; }
echo "check-wayland-desktops: PASS (${desktops[*]/%/$suffix})"
