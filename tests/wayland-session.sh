#!/usr/bin/env bash
# Runs a command on a private headless Wayland desktop: sway with XWayland, a
# picture of known pixels as its background (a native Wayland client),
# PipeWire and the desktop portal with its wlr and gtk backends, all on a
# private session bus. sway refuses to run as root, so the session runs as
# `nobody` with a home and runtime folder of its own, in private mount and
# network namespaces: XWayland's display number and the portal's picture in
# /tmp then collide with nothing else on the machine. The command sees
# WAYLAND_DISPLAY, DISPLAY (XWayland's), XDG_CURRENT_DESKTOP=sway and, in
# $SESSION_FOLDER, the background as background.png.
#
#   wayland-session.sh [--size WxH] -- command args...
set -euo pipefail

size=1920x1080
while [ $# -gt 0 ]; do
    case "$1" in
        --size) size=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done

if [ "${GUSHARIN_INSIDE_SESSION:-}" != 1 ]; then
    # 77: CTest's word for a test that was skipped.
    [ "$(id -u)" -eq 0 ] || { echo "wayland-session: needs root, to run the session as nobody in namespaces of its own" >&2; exit 77; }
    namespaces=$(unshare -m -n -- true 2>&1) ||
        { echo "wayland-session: private namespaces cannot be made here: $namespaces" >&2; exit 77; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    chmod 755 "$work"
    mkdir -m 700 "$work/home" "$work/runtime"
    chown nobody:nogroup "$work/home" "$work/runtime"
    # The background: noise, so that a copy off by one pixel shows.
    convert -size "$size" xc:gray +noise Random -depth 8 "$work/background.png"
    chmod 644 "$work/background.png"
    status=0
    # A /tmp of its own hides the folder, which is then reached from where
    # the shell stands.
    cd "$work"
    unshare -m -n -- env GUSHARIN_INSIDE_SESSION=1 SESSION_FOLDER=/tmp/session SESSION_SIZE="$size" \
        bash -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix && mkdir /tmp/session &&
                 mount --bind /proc/self/cwd /tmp/session &&
                 exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
                     env PATH=/usr/bin:/bin HOME="$SESSION_FOLDER/home" XDG_RUNTIME_DIR="$SESSION_FOLDER/runtime" \
                     LC_ALL=C.UTF-8 GUSHARIN_INSIDE_SESSION=1 SESSION_FOLDER="$SESSION_FOLDER" SESSION_SIZE="$SESSION_SIZE" \
                     GUSHARIN_TEST_SHOTS="${GUSHARIN_TEST_SHOTS:-}" TMPDIR=/tmp dbus-run-session -- "$0" "$@"' "$0" "$@" || status=$?
    exit "$status"
fi

# --- inside the namespaces, as nobody, on the private session bus
# shellcheck source=tests/headless.sh
. "$(dirname "$0")/headless.sh"
pids=()
trap stop_started EXIT
logs=$SESSION_FOLDER/home
wait_for() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done; echo "wayland-session: $2" >&2; return 1; }

pipewire >"$logs/pipewire.log" 2>&1 &
pids+=($!)
wait_for '[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]' "PipeWire did not start" || { cat "$logs/pipewire.log" >&2; exit 1; }

cat >"$logs/sway.config" <<CONFIG
xwayland enable
output HEADLESS-1 resolution $SESSION_SIZE position 0 0 background $SESSION_FOLDER/background.png stretch
default_border none
default_floating_border none
focus_follows_mouse no
exec env > $logs/sway.environment
CONFIG
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman XDG_CURRENT_DESKTOP=sway \
    sway -c "$logs/sway.config" >"$logs/sway.log" 2>&1 &
pids+=($!)
wait_for 'grep -q "^DISPLAY=" "$logs/sway.environment" 2>/dev/null' "sway did not start" || { cat "$logs/sway.log" >&2; exit 1; }
WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$logs/sway.environment")
DISPLAY=$(sed -n 's/^DISPLAY=//p' "$logs/sway.environment")
SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$logs/sway.environment")
export WAYLAND_DISPLAY DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP=sway
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR HOME
# The background is drawn once swaybg has come up.
wait_for 'swaymsg -t get_tree >/dev/null 2>&1 && grim -g "0,0 1x1" - >/dev/null 2>&1' "the desktop cannot be read with grim" || exit 1
# A desktop has its portal running already: the first request starts it
# and its backends, which takes seconds on a busy machine.
gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.portal.Screenshot.Screenshot "" "{'interactive': <false>}" >/dev/null
wait_for 'identify /tmp/out.png >/dev/null 2>&1' "the desktop portal wrote no screenshot" || exit 1
rm -f /tmp/out.png

"$@"
