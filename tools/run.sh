#!/usr/bin/env bash
# Builds a Release of gusharin and starts it.
#
#   tools/run.sh [--headless] [program arguments]
#
# --headless  on a virtual desktop of its own (Xvfb with the openbox window
#             manager), for a machine without a display; it says which
#             display that is, to look at or drive with the X tools
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --headless ]; then
    shift
    tools/setup.sh release --headless
    # shellcheck disable=SC2016 # expanded by the shell on the virtual display
    exec tests/x-session.sh --no-panel -- bash -c \
        'echo "gusharin: on the virtual display $DISPLAY; see it with: import -display $DISPLAY -window root screen.png" >&2
         exec build/release/gusharin "$@"' gusharin "$@"
fi
tools/setup.sh release
exec build/release/gusharin "$@"
