#!/usr/bin/env bash
# Runs a command on a private headless desktop: Xvfb, the openbox window
# manager and a 30-pixel top panel that reserves its strip of the screen, as
# a desktop with a panel at the top does. Every process is started and ended
# by its own id.
#
#   x-session.sh [--size WxH] [--no-panel] [--xft-dpi DPI] -- command args...
#
# --xft-dpi sets Xft.dpi in the X resources, as desktops tell programs the
# screen's scale.
set -euo pipefail

size=1920x1080
panel=1
xft_dpi=""
while [ $# -gt 0 ]; do
    case "$1" in
        --size) size=$2; shift 2 ;;
        --no-panel) panel=0; shift ;;
        --xft-dpi) xft_dpi=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
width=${size%x*}

# shellcheck source=tests/headless.sh
. "$(dirname "$0")/headless.sh"
pids=()
cleanup() {
    stop_started
    [ -n "${workdir:-}" ] && rm -rf "$workdir"
}
trap cleanup EXIT

workdir=$(mktemp -d)
start_xvfb "${size}x24" "$workdir/xvfb.log" -noreset ||
    { echo "x-session: Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
pids+=("$xvfb_pid")
[ -n "$xft_dpi" ] && echo "Xft.dpi: $xft_dpi" | xrdb -merge

# The panel is made a dock before openbox starts, which then takes it as it
# finds it: a window made a dock once openbox had framed it was now and then
# left without its strip on a busy machine.
if [ "$panel" = 1 ]; then
    xlogo -geometry "${width}x30+0+0" -name toppanel >/dev/null 2>&1 &
    pids+=($!)
    panel_id=$(xdotool search --sync --classname toppanel | head -n 1)
    xprop -id "$panel_id" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
    xprop -id "$panel_id" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,30,0,0,0,0,0,0,$((width - 1)),0,0"
fi

openbox >"$workdir/openbox.log" 2>&1 &
pids+=($!)
# A busy machine (the sanitized build beside other work) takes seconds.
for _ in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "x-session: openbox did not start" >&2; cat "$workdir/openbox.log" >&2; exit 1; }
# openbox applies a strut to one desktop only.
xdotool set_num_desktops 1

if [ "$panel" = 1 ]; then
    for _ in $(seq 600); do xprop -root _NET_WORKAREA | grep -q '= 0, 30,' && break; sleep 0.05; done
    xprop -root _NET_WORKAREA | grep -q '= 0, 30,' || { echo "x-session: the panel reserved no strip" >&2; exit 1; }
fi

"$@"
