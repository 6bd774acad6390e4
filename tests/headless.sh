# Sourced by the scripts that need a headless desktop: an X server on a free
# display, a PulseAudio or PipeWire server whose only output is a null sink, a count of
# the pixels in which two screen pictures differ, and the end of whatever
# was started. The servers are started in the caller's shell, so that it can
# end them by their ids.

# Ends every process whose id is in the array `pids`, the last started
# first, and waits for each. One that has not ended 5 s after SIGTERM is
# killed: fluxbox can hang in its own handling of SIGTERM.
stop_started() {
    local i pid state
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            state=$(ps -o stat= -p "$pid" 2>/dev/null) || break
            [[ $state == Z* ]] && break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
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
# answers, up to 20 s on a busy machine. Sets pulse_pid; false if it did not
# come up (its log is in LOG).
start_null_sink() {
    local log=$1
    shift
    "$@" pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1" >"$log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 400); do
        "$@" pactl info >/dev/null 2>&1 && return 0
        kill -0 "$pulse_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Starts PipeWire, its session manager and its PulseAudio server in
# $XDG_RUNTIME_DIR, with a null sink named "null" as the output, and waits
# until the sink is there. Their logs go to FOLDER; their ids are added to
# the array `pids`. False if they did not come up within 20 s each.
#
# The graph runs in cycles of 1024 frames, PipeWire's own default, whatever
# its streams ask for: the program's asks for 10 ms, which would shorten them
# to 256 frames (5.3 ms). A virtual machine's processors wake late often
# enough to miss such a cycle, even idle, and a stream is silent for a
# cycle its server missed. The PulseAudio server's log says each time its
# streams missed one; both are exported for the tests (GUSHARIN_TEST_SERVER_LOG
# and GUSHARIN_TEST_SERVER_CYCLE_US, see tests/ServerStalls.h).
start_pipewire_null_sink() {
    local logs=$1 cycle=1024 rate=48000
    pipewire >"$logs/pipewire.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 400); do
        [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break
        kill -0 "${pids[-1]}" 2>/dev/null || return 1
        sleep 0.05
    done
    wireplumber >"$logs/wireplumber.log" 2>&1 &
    pids+=($!)
    # A client asking before the server has made its folder makes it
    # itself, and a server that finds it made between its look and its own
    # mkdir gives up ("File exists"): the folder is there before either.
    mkdir -m 700 "$XDG_RUNTIME_DIR/pulse"
    PIPEWIRE_DEBUG=pw.node:3 pipewire-pulse >"$logs/pipewire-pulse.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 400); do pactl info 2>/dev/null | grep -q 'on PipeWire' && break; sleep 0.05; done
    pactl load-module module-null-sink sink_name=null >/dev/null 2>&1 || return 1
    # The default sink is kept in the session manager's metadata, which
    # wireplumber makes once it has loaded its profile: until then the server
    # refuses to set it ("Not supported"), as one busy Debian 13 run found.
    for _ in $(seq 400); do pactl set-default-sink null 2>/dev/null && break; sleep 0.05; done
    pactl set-default-sink null && pw-metadata -n settings 0 clock.force-quantum "$cycle" >/dev/null || return 1
    export GUSHARIN_TEST_SERVER_LOG=$logs/pipewire-pulse.log
    export GUSHARIN_TEST_SERVER_CYCLE_US=$((cycle * 1000000 / rate))
}

# How many pixels differ between two pictures of the same size. Both are
# compared as colour: ImageMagick 7 compares a picture saved as grey (a crop
# of plain white, say) with another by its first channel alone, so that red
# on white counted as no difference.
pixels_differing() {
    { compare -metric AE -colorspace sRGB "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d\n", $1 }'
}
