#!/usr/bin/env bash
# Runs a command on a private headless desktop: Xvfb, the openbox window
# manager and a 30-pixel top panel that reserves its strip of the screen, as
# a desktop with a panel at the top does.
#
#   x-session.sh [--size WxH] [--no-panel] [--xft-dpi DPI] [--monitors LIST] -- command args...
#
# --xft-dpi sets Xft.dpi in the X resources, as desktops tell programs the
# screen's scale. --monitors splits the screen into monitors, as
# split_monitors in harness/session.sh takes them, the panel over the
# primary.
set -euo pipefail

size=1920x1080
panel=top
xft_dpi=""
monitors=""
while [ $# -gt 0 ]; do
    case "$1" in
        --size) size=$2; shift 2 ;;
        --no-panel) panel=none; shift ;;
        --xft-dpi) xft_dpi=$2; shift 2 ;;
        --monitors) monitors=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done

# shellcheck source=tests/harness/session.sh
. "$(dirname "$0")/harness/session.sh"
logs=$(mktemp -d)
trap 'stop_started; rm -rf "$logs"' EXIT
start_x_desktop "$size" openbox "$panel" "$logs"
[ -z "$xft_dpi" ] || echo "Xft.dpi: $xft_dpi" | xrdb -merge
[ -z "$monitors" ] || split_monitors "$monitors"

"$@"
