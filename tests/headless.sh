# Sourced by the scripts that need a headless desktop: an X server on a free
# display, a PulseAudio server whose only output is a null sink, and a count
# of the pixels in which two screen pictures differ. The servers are started
# in the caller's shell, so that it can end them by their ids.

# Ends the processes whose ids are in the array `pids`, the last started
# first, and waits for each.
end_started() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}

# Starts Xvfb with the given screen (WxHxD) and further options on a display
# that the server picks itself, so that servers started at the same moment
# never share one, and waits until it answers. Sets DISPLAY and xvfb_pid;
# false if no server came up (its log is in LOG).
start_xvfb() {
    local screen=$1 log=$2 number=""
    shift 2
    xvfb_pid=""
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 "$screen" -nolisten tcp "$@" >"$log" 2>&1 &
    local pid=$!
    if read -r -t 20 -u "$display_fd" number && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        exec {display_fd}<&-
        export DISPLAY=":$number"
        xvfb_pid=$pid
        return 0
    fi
    exec {display_fd}<&-
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
}

# Starts PulseAudio with a null sink named "null" (record it from
# "null.monitor") in $XDG_RUNTIME_DIR, through the given command prefix if
# any (such as one that runs it as another user), and waits until it
# answers. Sets pulse_pid; false if it did not come up (its log is in LOG).
start_null_sink() {
    local log=$1
    shift
    "$@" pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1" >"$log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do "$@" pactl info >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1
}

# How many pixels differ between two pictures of the same size.
pixels_differing() {
    { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d\n", $1 }'
}
