#!/usr/bin/env bash
# Runs a command on a private headless Wayland desktop: sway with XWayland, a
# picture of known pixels as its background (a native Wayland client),
# PipeWire and the desktop portal with its wlr and gtk backends, all on a
# private session bus. sway refuses to run as root, so the session runs as
# `nobody` in a private session of its own (private-session.sh): XWayland's
# display number and the portal's picture in /tmp then collide with nothing
# else on the machine. The command sees
# WAYLAND_DISPLAY, DISPLAY (XWayland's), XDG_CURRENT_DESKTOP=sway and, in
# $SESSION_FOLDER, the background as background.png.
#
# sway is tuned to draw no borders and no bar, unless --stock asks for its
# own settings: borders and title bars on every window, and a bar at the top.
# --native-window starts PROGRAM, a native Wayland window, before the
# command, and waits until the desktop shows it. --second-output adds an
# output right of the first, of the size (in its own pixels) and scale given.
#
#   wayland-session.sh [--size WxH] [--second-output WxH@SCALE] [--stock] [--native-window PROGRAM] -- command args...
set -euo pipefail

if [ "${1:-}" != --inner ]; then
    size=1920x1080
    second=""
    stock=0
    native=""
    while [ $# -gt 0 ]; do
        case "$1" in
            --size) size=$2; shift 2 ;;
            --second-output) second=$2; shift 2 ;;
            --stock) stock=1; shift ;;
            --native-window) native=$(realpath "$2"); shift 2 ;;
            --) shift; break ;;
            *) break ;;
        esac
    done

    # The session is handed this folder and the programs', wherever the
    # checkout is: nobody may not reach them there.
    command=$(realpath "$1")
    shift
    handed=(--hand "$(dirname "$(realpath "$0")")" scripts --hand "$(dirname "$command")" command)
    native_inside=""
    if [ -n "$native" ]; then
        handed+=(--hand "$(dirname "$native")" native)
        native_inside=/tmp/session/handed/native/$(basename "$native")
    fi
    # Screenshots a suite keeps (GUSHARIN_TEST_SHOTS) come out of the session
    # into that folder.
    shots=""
    if [ -n "${GUSHARIN_TEST_SHOTS:-}" ]; then
        handed+=(--out "$GUSHARIN_TEST_SHOTS")
        shots=/tmp/session/out
    fi
    exec "$(dirname "$0")/private-session.sh" "${handed[@]}" -- env SESSION_SIZE="$size" SESSION_SECOND="$second" \
        SESSION_STOCK="$stock" SESSION_NATIVE="$native_inside" GUSHARIN_TEST_SHOTS="$shots" \
        /tmp/session/handed/scripts/wayland-session.sh --inner "/tmp/session/handed/command/$(basename "$command")" "$@"
fi
shift

# --- inside the namespaces, as nobody, on the private session bus
# shellcheck source=tests/harness/session.sh
. "$(dirname "$0")/harness/session.sh"
trap stop_started EXIT
logs=$SESSION_FOLDER/home
# The background: noise, so that a copy off by one pixel shows.
convert -size "$SESSION_SIZE" xc:gray +noise Random -depth 8 "$SESSION_FOLDER/background.png"
# Waits until the command succeeds; false, with the message, if it never does.
wait_for() {
    local message=$1
    shift
    wait_until "$@" || session_failed "$message"
}

pipewire >"$logs/pipewire.log" 2>&1 &
pids+=($!)
wait_while_running "${pids[-1]}" test -S "$XDG_RUNTIME_DIR/pipewire-0" || session_failed "PipeWire did not start: $(cat "$logs/pipewire.log")"

cat >"$logs/sway.config" <<CONFIG
xwayland enable
output HEADLESS-1 resolution $SESSION_SIZE position 0 0 background $SESSION_FOLDER/background.png stretch
exec env > $logs/sway.environment
CONFIG
outputs=1
if [ -n "$SESSION_SECOND" ]; then
    outputs=2
    convert -size "${SESSION_SECOND%@*}" xc:gray +noise Random -depth 8 "$SESSION_FOLDER/background-2.png"
    echo "output HEADLESS-2 resolution ${SESSION_SECOND%@*} position ${SESSION_SIZE%x*} 0 scale ${SESSION_SECOND#*@}" \
        "background $SESSION_FOLDER/background-2.png stretch" >>"$logs/sway.config"
fi
if [ "$SESSION_STOCK" = 1 ]; then
    # The bar as sway's own configuration has it, less its clock, which
    # would change the screen every second.
    printf '%s\n' 'bar {' 'position top' '}' >>"$logs/sway.config"
else
    printf '%s\n' 'default_border none' 'default_floating_border none' 'focus_follows_mouse no' >>"$logs/sway.config"
fi
WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$outputs WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman XDG_CURRENT_DESKTOP=sway \
    sway -c "$logs/sway.config" >"$logs/sway.log" 2>&1 &
pids+=($!)
wait_while_running "${pids[-1]}" grep -qs "^DISPLAY=" "$logs/sway.environment" || session_failed "sway did not start: $(cat "$logs/sway.log")"
WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$logs/sway.environment")
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$logs/sway.environment")
SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$logs/sway.environment")
export WAYLAND_DISPLAY DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP=sway
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR HOME
# The background is drawn once swaybg has come up.
readable() { swaymsg -t get_tree >/dev/null 2>&1 && grim -g "0,0 1x1" - >/dev/null 2>&1; }
wait_for "the desktop cannot be read with grim" readable
# A desktop has its portal running already: the first request starts it
# and its backends, which takes seconds on a busy machine.
gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.portal.Screenshot.Screenshot "" "{'interactive': <false>}" >/dev/null
portal_wrote() { identify /tmp/out.png >/dev/null 2>&1; }
wait_for "the desktop portal wrote no screenshot" portal_wrote
rm -f /tmp/out.png

if [ -n "$SESSION_NATIVE" ]; then
    "$SESSION_NATIVE" >"$logs/native-window.log" 2>&1 &
    pids+=($!)
    native_shown() { swaymsg -t get_tree 2>/dev/null | grep -q '"app_id": "native-window"'; }
    wait_for "the native window did not appear: $(cat "$logs/native-window.log")" native_shown
    # Drawn, and the compositor's frame around it settled.
    settled() { [ "$(grim - 2>/dev/null | md5sum)" = "$(sleep 0.2; grim - 2>/dev/null | md5sum)" ]; }
    wait_for "the desktop did not settle" settled
fi

"$@"
