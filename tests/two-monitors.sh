#!/usr/bin/env bash
# Plays the real program on two monitors side by side, one X screen split
# with xrandr, the panel over the primary, the second at the scale given: the
# copy covers each monitor's work area and shows the desktop there pixel for
# pixel, the bomb scorches the second monitor where it lands, as large as
# that monitor's scale makes it, and nowhere else, and the end button ends
# the program with status 0.
#
#   two-monitors.sh BUILD_FOLDER SOURCE_FOLDER [SCALE]
set -euo pipefail
inner=""
if [ "${1:-}" = --inner ]; then inner=1; shift; fi
build=$(realpath "$1")
source=$(realpath "$2")
scale=${3:-1}

if [ -z "$inner" ]; then
    exec "$source/tests/x-session.sh" --size 3200x1080 --monitors "1920x1080+0+0*,1280x1024+1920+0@$scale" -- \
        "$source/tests/pulse-session.sh" "$source/tests/two-monitors.sh" --inner "$build" "$source" "$scale"
fi

work=$(mktemp -d)
# shellcheck source=tests/harness/session.sh
. "$source/tests/harness/session.sh"
# shellcheck source=tests/harness/play.sh
. "$source/tests/harness/play.sh"
program_pid=""
trap '[ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null; rm -rf "$work"' EXIT
report="two-monitors (the second at $scale)"
QT_QPA_PLATFORM=offscreen load_buttons "$build/tests/button_layout"

noise_desktop desktop
sound=1

"$build/gusharin" 2>"$work/stderr" &
program_pid=$!
find_palette
copy_desktop
step "the copy ended"

# A surface over each monitor's work area: the primary's below the panel's
# strip.
surfaces_in_place() {
    [ "$(search_windows --onlyvisible --name "$(exactly "$surface_caption")" |
        while read -r id; do geometry "$id"; done | sort | tr '\n' ';')" = "0 30 1920 1050;1920 0 1280 1024;" ]
}
wait_until surfaces_in_place ||
    fail "the surfaces are not over the monitors' work areas: $(search_windows --onlyvisible --name "$(exactly "$surface_caption")" |
        while read -r id; do geometry "$id"; done | tr '\n' ';')"
step "a surface over each monitor's work area"

palette_frame_box
settled_shot copied
differing=$(differing_outside desktop copied)
[ "$differing" = 0 ] || fail "the copy differs from the desktop in $differing pixels outside the palette"
step "the copy shows the desktop on both monitors pixel for pixel"

side=$(awk "BEGIN { print int(32 * $scale + 0.5) }")
use_tool bomb bomb.wav "2400,500 $((2400 + side - 1)),$((500 + side - 1))" mousemove 2400 500 click 1
step "the bomb scorched $inside pixels of the second monitor, in its $side-pixel square, and nothing else"

end_program
[ ! -s "$work/stderr" ] || fail "the program said: $(cat "$work/stderr")"
step "the end button ended the program with status 0; PASS"
