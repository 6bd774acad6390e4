# Sourced by the scripts that play the program on an X desktop and check it
# from outside. The script sets `report` (how its lines begin) and `work` (a
# folder of its own, where the program's messages go to "stderr"), and
# sources headless.sh first.

step() { echo "$report: $*"; }
fail() {
    echo "$report: FAILED: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- the program's messages:" >&2; cat "$work/stderr" >&2; }
    exit 1
}

# Waits up to about 30 s for a command to succeed.
wait_until() {
    for _ in $(seq 1500); do "$@" && return 0; sleep 0.02; done
    return 1
}

# The ids of the windows that xdotool search finds, if any. The search walks
# the window tree, and an X error ends it when a window goes away under it (a
# menu or a hint closing): it is asked again then.
search_windows() {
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

# Geometry of a window's client area in root coordinates: x y width height.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
hidden() { ! mapped "$1"; }
# True while the search finds no window.
no_window() { [ -z "$(search_windows "$@")" ]; }
# The first window that the search finds, once there is one.
wait_for_window() {
    wait_until find_window "$@" || fail "no window appeared for: xdotool search $*"
}

# --- the screen, kept as pictures in $work

shot() { import -window root "$work/$1.png"; }

# Lays a picture where every pixel differs from its neighbours on the root
# window, so that a copy that is off by one pixel shows, and keeps the
# screen as the shot NAME.
noise_desktop() {
    local width height
    read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
    convert -size "${width}x${height}" -seed 7 plasma:fractal "$work/wallpaper.png"
    # display sets the root window's background and then reports a failure.
    display -window root "$work/wallpaper.png" || true
    shot "$1"
}

# The number of pixels that differ between two shots, the box
# $palette_frame and the given box (x0,y0 x1,y1) left out.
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

# --- what reaches the null sink, one recording NAME.wav at a time, where
# $sound is 1

start_recording() {
    [ "$sound" = 1 ] || return 0
    parecord --device=null.monitor --file-format=wav --channels=1 --rate=22050 "$work/$1.wav" &
    recorder_pid=$!
    sleep 0.3
}
# Checks the recording against what must be heard: a sound file's name, or
# silence; its loudness is left in $level.
check_recording() {
    [ "$sound" = 1 ] || return 0
    kill -INT "$recorder_pid"
    wait "$recorder_pid" 2>/dev/null || true
    recorder_pid=""
    level=$(sox "$work/$1.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
    if [ "$2" = silence ]; then
        awk "BEGIN { exit !($level < 0.001) }" || fail "$1 made a sound (RMS $level)"
    else
        awk "BEGIN { exit !($level > 0.005) }" || fail "$1: $2 was not heard (RMS $level)"
    fi
}
