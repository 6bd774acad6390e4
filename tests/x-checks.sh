# Sourced by the scripts that play the program on an X desktop and check it
# from outside. The script sets `report` (how its lines begin) and `work` (a
# folder of its own, where the program's messages go to "stderr").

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
