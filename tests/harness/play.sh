# shellcheck shell=bash
# shellcheck disable=SC2154 # report, work and sound come from the script, the screen's size from session.sh
# The play library, sourced after session.sh by every script that drives the
# real program from outside on an X desktop (Xvfb, XWayland, Wine's windows):
# it finds the palette, presses its buttons by name, uses a tool and sees
# what it drew and what was heard, checks the surface against the work area
# and ends the program. The script sets `report` (how its lines begin) and
# `work` (a folder of its own; the program's messages go to $work/stderr),
# and may define fail() anew after sourcing this.

# The palette's captions, before the first copy and after it, and the
# surface's. They are written here only: a program that shows another fails.
palette_caption='ぐしゃりん！Ver1.21'
playing_caption='めにゅー (あそべます)'
surface_caption='FrmDeskTop'

step() { echo "$report: $*"; }
fail() {
    echo "$report: FAILED: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- the program's messages:" >&2; cat "$work/stderr" >&2; }
    exit 1
}

# A caption as the whole of an xdotool search pattern.
exactly() { printf '^%s$' "$(printf %s "$1" | sed 's/[][().*+?{}|^$\\]/\\&/g')"; }

# --- windows

# The ids of the windows that xdotool search finds, if any. The search walks
# the window tree, and an X error ends it when a window goes away under it (a
# menu or a hint closing): it is asked again then.
search_windows() {
    local _
    for _ in $(seq 20); do
        if xdotool search "$@" >"$work/found" 2>"$work/search-errors" || [ ! -s "$work/search-errors" ]; then
            cat "$work/found"
            return 0
        fi
    done
    cat "$work/search-errors" >&2
    return 1
}
# The first window that the search finds; false if there is none.
find_window() {
    local found
    found=$(search_windows "$@" | head -n 1)
    [ -n "$found" ] && echo "$found"
}
# True while the search finds no window.
no_window() { [ -z "$(search_windows "$@")" ]; }
# The first window that the search finds, once there is one.
wait_for_window() {
    wait_until find_window "$@" || fail "no window appeared for: xdotool search $*"
}
# Geometry of a window's client area in root coordinates: x y width height.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
# True once the window's place and size are the same twice in a row, a
# tenth of a second apart: the window manager has put it where it goes.
holds_still() {
    local before
    before=$(geometry "$1")
    sleep 0.1
    [ "$(geometry "$1")" = "$before" ]
}
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! mapped "$1"; }
# The frame the window manager gives a window, left right top bottom; 0 0 0 0
# without one.
frame_extents() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    echo "${extents:-0 0 0 0}"
}
# The work area as the window manager says: x y width height.
work_area() { xprop -root -notype _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4; }

# --- the palette and its buttons

# Reads where the palette's buttons are from what the command prints (the
# program's own button_layout: a name and the middle of the button on
# each line). The palette is pressed at `palette_scale` times that.
declare -A button_at=()
palette_scale=1
load_buttons() {
    local name x y
    # Under Wine, the lines end in CR LF.
    while read -r name x y; do
        [[ "$x $y" =~ ^[0-9]+\ [0-9]+$ ]] && button_at[$name]="$x $y"
    done < <("$@" 2>/dev/null | tr -d '\r')
    if [ -z "${button_at[copy]:-}" ] || [ -z "${button_at[end]:-}" ]; then fail "no button layout came from: $*"; fi
}

# Waits for the palette with the caption it has before the first copy and
# sets `palette`, its id.
find_palette() {
    palette=$(wait_for_window --onlyvisible --name "$(exactly "$palette_caption")")
    wait_until mapped "$palette" || fail "the palette was not shown"
}

# Clicks the palette's button NAME (crayon, bomb, gas, knife, hammer, gun,
# copy, end) with the mouse button given, the left one unless told.
press() {
    local at=${button_at[$1]:-}
    [ -n "$at" ] || fail "the palette has no button $1"
    xdotool mousemove --window "$palette" "$((${at% *} * palette_scale))" "$((${at#* } * palette_scale))" click "${2:-1}"
}

# Presses the copy button and waits until the palette went away for the copy
# and the surface and the palette after the copy are shown. Sets `surface`.
copy_desktop() {
    press copy
    wait_until hidden "$palette" || fail "the palette stayed on the screen during the copy"
    surface=$(wait_for_window --onlyvisible --name "$(exactly "$surface_caption")")
    wait_for_window --onlyvisible --name "$(exactly "$playing_caption")" >/dev/null
    wait_until mapped "$palette" || fail "the palette did not come back after the copy"
}

# The surface lies over the whole work area, and the palette above it in the
# window manager's stacking.
surface_covers_work_area() {
    local area
    area=$(work_area)
    wait_until test "$(geometry "$surface")" = "$area" ||
        fail "the surface is at $(geometry "$surface"), not over the work area $area"
    local stacking
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    [[ " $stacking " == *" $(printf '0x%x' "$surface") "*" $(printf '0x%x' "$palette") "* ]] ||
        fail "the palette is not above the surface: $stacking"
}

# The palette with its frame as a box X0,Y0 X1,Y1, left out of the picture
# comparisons.
palette_frame_box() {
    local x y w h left right top bottom
    read -r x y w h < <(geometry "$palette")
    read -r left right top bottom < <(frame_extents "$palette")
    palette_frame="$((x - left)),$((y - top)) $((x + w + right - 1)),$((y + h + bottom - 1))"
}

# Right-clicks the button NAME and picks the DOWNS-th entry of the menu that
# opens with the keyboard.
program_windows() { search_windows --onlyvisible --class '^gusharin$' | sort; }
more_windows_than() { [ "$(program_windows | wc -l)" -gt "$1" ]; }
pick_from_menu() {
    local before _
    before=$(program_windows | wc -l)
    press "$1" 3
    wait_until more_windows_than "$before" || fail "no menu opened over the $1's button"
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}

# Presses the end button and waits for the program (PROGRAM_PID) to end;
# fails unless it ends with status 0 and its windows are gone.
end_program() {
    press end
    wait_until sh -c "! kill -0 $program_pid 2>/dev/null" || fail "the end button did not end the program"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" = 0 ] || fail "the program ended with status $status"
    wait_until no_window --onlyvisible --name "^($(exactly "$palette_caption")|$(exactly "$playing_caption"))\$" ||
        fail "windows are left after the end"
}

# --- the screen, kept as pictures in $work

shot() { import -window root "$work/$1.png"; }

# How many pixels differ between two pictures of the same size. Both are
# compared as colour: ImageMagick 7 compares a picture saved as grey (a crop
# of plain white, say) with another by its first channel alone, so that red
# on white counted as no difference.
pixels_differing() {
    { compare -metric AE -colorspace sRGB "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d\n", $1 }'
}

# Takes the shot NAME once two shots in a row agree: what the program draws
# has come to an end.
settled_shot() {
    local _
    shot "$1"
    for _ in $(seq 100); do
        sleep 0.1
        shot settling
        [ "$(pixels_differing "$work/$1.png" "$work/settling.png")" = 0 ] && return 0
        mv "$work/settling.png" "$work/$1.png"
    done
    fail "the screen did not hold still for the shot $1"
}

# Lays a picture where every pixel differs from its neighbours on the root
# window, so that a copy that is off by one pixel shows, and keeps the
# screen as the shot NAME.
noise_desktop() {
    [ -n "${screen_width:-}" ] ||
        read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
    convert -size "${screen_width}x${screen_height}" -seed 7 plasma:fractal "$work/wallpaper.png"
    # display sets the root window's background and then reports a failure.
    display -window root "$work/wallpaper.png" || true
    shot "$1"
}

# The number of pixels that differ between two shots, the box
# $palette_frame and the given box (X0,Y0 X1,Y1) left out.
differing_outside() {
    local box=${3:-0,0 0,0}
    convert "$work/$1.png" -fill black -draw "rectangle $palette_frame" -draw "rectangle $box" "$work/a.png"
    convert "$work/$2.png" -fill black -draw "rectangle $palette_frame" -draw "rectangle $box" "$work/b.png"
    pixels_differing "$work/a.png" "$work/b.png"
}
# The number of pixels that differ inside the box.
differing_inside() {
    local crop
    crop=$(echo "$3" | awk -F'[ ,]' '{ printf "%dx%d+%d+%d", $3 - $1 + 1, $4 - $2 + 1, $1, $2 }')
    convert "$work/$1.png" -crop "$crop" +repage "$work/a.png"
    convert "$work/$2.png" -crop "$crop" +repage "$work/b.png"
    pixels_differing "$work/a.png" "$work/b.png"
}

# --- what reaches the null sink, one recording NAME.raw at a time, where
# $sound is 1

# The sound server's clients run through the command prefix `sound_as`, if
# any (one that runs them as the user whose server it is).
sound_as=()
recorder_pid=""
recording() { "${sound_as[@]}" pactl list short source-outputs 2>/dev/null | grep -q .; }
start_recording() {
    [ "$sound" = 1 ] || return 0
    "${sound_as[@]}" parec --device=null.monitor --format=s16le --channels=1 --rate=22050 >"$work/$1.raw" &
    recorder_pid=$!
    wait_while_running "$recorder_pid" recording || fail "the recorder did not connect to the sink"
}
# The loudness of the recording so far.
loudness() { sox -t raw -e signed -b 16 -c 1 -r 22050 "$work/$1.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'; }
heard() { awk -v level="$(loudness "$1")" 'BEGIN { exit !(level > 0.005) }'; }
# Checks the recording against what must be heard: a sound file's name, which
# is waited for, or silence, for as long as it was recorded. Its loudness is
# left in $level.
check_recording() {
    [ "$sound" = 1 ] || return 0
    [ "$2" = silence ] || wait_until heard "$1" || true
    kill -INT "$recorder_pid"
    wait "$recorder_pid" 2>/dev/null || true
    recorder_pid=""
    level=$(loudness "$1")
    if [ "$2" = silence ]; then
        awk "BEGIN { exit !($level < 0.001) }" || fail "$1 made a sound (RMS $level)"
    else
        awk "BEGIN { exit !($level > 0.005) }" || fail "$1: $2 was not heard (RMS $level)"
    fi
}

# Uses a tool on the surface: presses its button, runs tool_pressed NAME if
# the script defines it, does the action (xdotool's words), waits for what
# must be heard (a sound file's name, or silence) and for the screen to hold
# still, and checks that more than 50 pixels changed inside BOX and none
# outside it and the palette since the shot $last_shot. The tool's button
# is pressed again at the end, and the number of pixels changed is left in
# $inside.
#
#   use_tool NAME HEARD BOX ACTION...
last_shot=copied
use_tool() {
    local name=$1 heard=$2 box=$3
    press "$name"
    if declare -F tool_pressed >/dev/null; then tool_pressed "$name"; fi
    start_recording "$name"
    xdotool "${@:4}"
    settled_shot "shot-$name"
    check_recording "$name" "$heard"
    settled_shot "shot-$name"
    local outside
    inside=$(differing_inside "$last_shot" "shot-$name" "$box")
    outside=$(differing_outside "$last_shot" "shot-$name" "$box")
    last_shot=shot-$name
    [ "$inside" -gt 50 ] || fail "$name changed only $inside pixels where it was used"
    [ "$outside" = 0 ] || fail "$name changed $outside pixels outside $box"
    press "$name"
}
