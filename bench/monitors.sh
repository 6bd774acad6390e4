#!/usr/bin/env bash
# Splits the screen of the desktop that tests/x-session.sh started into
# monitors and runs a command on them:
#
#   monitors.sh WxH+X+Y[*][@S],... -- command args...
#
# The monitors are named monitor0, 1, …; "*" marks the primary, "@S" a
# scale other than 1, which Qt is told through QT_SCREEN_SCALE_FACTORS. The
# first monitor takes over the screen's own output, so that no monitor
# spans the whole screen, and the session's top panel moves over the
# primary and reserves its strip there alone.
set -euo pipefail

list=${1:?usage: monitors.sh WxH+X+Y[*][@S],... -- command args...}
shift
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "monitors.sh: no command to run" >&2; exit 2; }

IFS=, read -r -a items <<<"$list"
scales=() primary=""
for i in "${!items[@]}"; do
    item=${items[i]}
    if ! [[ $item =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)(\*?)(@([0-9.]+))?$ ]]; then
        echo "monitors.sh: no monitor in \"$item\"" >&2
        exit 2
    fi
    width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    name=monitor$i star=${BASH_REMATCH[5]} scale=${BASH_REMATCH[7]:-1}
    output=none
    [ "$i" -gt 0 ] || output=screen
    # The physical size (a quarter of a millimetre a pixel) only sets the
    # dots per inch, which the scales given to Qt override.
    xrandr --setmonitor "$star$name" "$width/$((width / 4))x$height/$((height / 4))+$x+$y" "$output" >/dev/null
    scales+=("$name=$scale")
    [ -z "$star" ] || primary="$width $x"
done
if [ -n "$primary" ]; then
    read -r width x <<<"$primary"
    panel=$(xdotool search --classname toppanel | head -n 1) || { echo "monitors.sh: no top panel" >&2; exit 1; }
    xdotool windowsize --sync "$panel" "$width" 30
    xdotool windowmove --sync "$panel" "$x" 0
    xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,30,0,0,0,0,0,$x,$((x + width - 1)),0,0"
fi
QT_SCREEN_SCALE_FACTORS=$(IFS=';'; echo "${scales[*]}")
export QT_SCREEN_SCALE_FACTORS
exec "$@"
