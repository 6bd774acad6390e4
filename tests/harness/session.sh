# shellcheck shell=bash
# The session library, sourced by every script that starts a desktop or a
# sound server for a test: an X server, a dock panel that reserves its strip,
# a window manager, PulseAudio or PipeWire with a null sink. Each is started
# in the caller's shell, its id kept in the array `pids`, and stop_started
# ends them all, the last started first. Each start waits for what the
# server shows once it is up (a socket, a window property, a line in a log)
# and is false, with a line on standard error, if that never came.
#
# A script that runs a part of itself elsewhere (on a private bus, on the
# desktop it started, in a clean system, as another user) runs it as
# "SCRIPT --inner ARGS...", and tells that part by its first argument.

pids=()

session_failed() {
    echo "session: $*" >&2
    return 1
}

# Runs a command until it succeeds, for up to 30 s (a busy machine, a
# sanitized build beside other work); false if it never did.
wait_until() {
    local _
    for _ in $(seq 1500); do
        "$@" && return 0
        sleep 0.02
    done
    return 1
}
# The same while the process PID runs; false at once when it has ended.
wait_while_running() {
    local pid=$1 _
    shift
    for _ in $(seq 1500); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

# Ends every process in `pids`, the last started first, and waits for each.
# One that has not ended 5 s after SIGTERM is killed: fluxbox can hang in its
# own handling of SIGTERM.
stop_started() {
    local i pid state _
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            # The state after the command's name in /proc: Z once it has ended.
            state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$pid/stat" 2>/dev/null) || break
            case $state in "" | Z) break ;; esac
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}

# --- X

# Starts Xvfb with a screen of WxH (24 bits) and further options on a display
# that the server picks itself, so that servers started at the same moment
# never share one, and waits until it answers. Sets DISPLAY, screen_width and
# screen_height. The server never resets: one that resets as its last client
# leaves, as it would after the check below that it answers, drops a client
# that connects meanwhile, such as the window manager started next.
start_xvfb() {
    local size=$1 log=$2 number=""
    shift 2
    local display_fd
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >"$log" 2>&1 &
    pids+=($!)
    if read -r -t 30 -u "$display_fd" number && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        exec {display_fd}<&-
        export DISPLAY=":$number"
        screen_width=${size%x*} screen_height=${size#*x}
        return 0
    fi
    exec {display_fd}<&-
    session_failed "Xvfb did not start: $(cat "$log")"
}

# A 30-pixel panel named SIDEpanel at a side of the screen (top, bottom or
# left), made a
# dock that reserves its strip, in both forms panels give (some window
# managers read only the older one). It is made before the window manager
# starts, which then takes it as it finds it: a window that became a dock
# once it had a frame made metacity assert and crash, and openbox now and
# then leave it without its strip.
start_dock() {
    local side=$1 strut place panel
    case $side in
        top) strut="0,0,30,0,0,0,0,0,0,$((screen_width - 1)),0,0" place="${screen_width}x30+0+0" ;;
        bottom) strut="0,0,0,30,0,0,0,0,0,0,0,$((screen_width - 1))" place="${screen_width}x30+0+$((screen_height - 30))" ;;
        left) strut="30,0,0,0,0,$((screen_height - 1)),0,0,0,0,0,0" place="30x${screen_height}+0+0" ;;
    esac
    xlogo -geometry "$place" -name "${side}panel" >/dev/null 2>&1 &
    pids+=($!)
    panel=$(timeout 30 xdotool search --sync --classname "${side}panel" | head -n 1)
    [ -n "$panel" ] || session_failed "the dock panel did not appear" || return
    xprop -id "$panel" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
    xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "$strut"
    xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "$(echo "$strut" | cut -d, -f1-4)"
}

# True once the work area leaves out a strip at the side and only there; the
# window manager may keep other strips for panels of its own.
strip_reserved() {
    local x y w h
    read -r x y w h _ < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',') || return 1
    case $1 in
        top) [ "$x" = 0 ] && [ "$y" -gt 0 ] && [ "$w" = "$screen_width" ] ;;
        bottom) [ "$x" = 0 ] && [ "$y" = 0 ] && [ "$w" = "$screen_width" ] && [ "$h" -lt "$screen_height" ] ;;
        left) [ "$x" -gt 0 ] && [ "$y" = 0 ] && [ "$w" = $((screen_width - x)) ] ;;
    esac
}

wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts a window manager (openbox, xfwm4, fluxbox or metacity; none starts
# nothing), through the given command prefix if any (one that runs it as
# another user), and waits until it has taken the screen. It is then given
# one desktop: some apply a strut to one desktop only.
start_window_manager() {
    local wm=$1 log=$2
    shift 2
    case $wm in
        none) return 0 ;;
        xfwm4) set -- "$@" xfwm4 --compositor=off ;;
        metacity) set -- "$@" metacity --no-composite ;;
        fluxbox)
            # Without a wallpaper of its own: fluxbox would fork a helper to
            # set one, and a fork of it can hang instead of starting it.
            mkdir -p "$HOME/.fluxbox"
            echo "session.styleOverlay: $HOME/.fluxbox/overlay" >"$HOME/.fluxbox/init"
            echo "background: none" >"$HOME/.fluxbox/overlay"
            set -- "$@" fluxbox ;;
        *) set -- "$@" "$wm" ;;
    esac
    "$@" >"$log" 2>&1 &
    pids+=($!)
    wait_while_running "${pids[-1]}" wm_runs || session_failed "$wm did not start: $(cat "$log")" || return
    xdotool set_num_desktops 1
}

# The usual test desktop: Xvfb with a screen of SIZE, a dock at SIDE (none:
# no panel), the window manager WM, and the panel's strip reserved. Logs go
# to the folder LOGS; further arguments are Xvfb's.
start_x_desktop() {
    local size=$1 wm=$2 side=$3 logs=$4
    shift 4
    start_xvfb "$size" "$logs/xvfb.log" "$@" || return
    if [ "$side" != none ]; then start_dock "$side" || return; fi
    start_window_manager "$wm" "$logs/wm.log" || return
    if [ "$side" != none ] && [ "$wm" != none ]; then
        wait_until strip_reserved "$side" || session_failed "the panel reserved no strip: $(xprop -root _NET_WORKAREA)"
    fi
}

# Splits the X screen into monitors, "WxH+X+Y[*][@S],..." (named monitor0,
# 1, …; "*" marks the primary, "@S" a scale other than 1, which Qt is told
# through QT_SCREEN_SCALE_FACTORS, exported). The first takes over the
# screen's own output, so that no monitor spans the whole screen; a top
# panel moves over the primary and reserves its strip there alone.
split_monitors() {
    local items item i width height x y name star scale output scales=() primary="" panel
    IFS=, read -r -a items <<<"$1"
    for i in "${!items[@]}"; do
        item=${items[i]}
        [[ $item =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)(\*?)(@([0-9.]+))?$ ]] ||
            session_failed "no monitor in \"$item\"" || return
        width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
        name=monitor$i star=${BASH_REMATCH[5]} scale=${BASH_REMATCH[7]:-1}
        output=none
        [ "$i" -gt 0 ] || output=screen
        # The physical size (a quarter of a millimetre a pixel) only sets
        # the dots per inch, which the scales given to Qt override.
        xrandr --setmonitor "$star$name" "$width/$((width / 4))x$height/$((height / 4))+$x+$y" "$output" >/dev/null
        scales+=("$name=$scale")
        [ -z "$star" ] || primary="$width $x"
    done
    panel=$(xdotool search --classname toppanel 2>/dev/null | head -n 1) || true
    if [ -n "$primary" ] && [ -n "$panel" ]; then
        read -r width x <<<"$primary"
        xdotool windowsize --sync "$panel" "$width" 30
        xdotool windowmove --sync "$panel" "$x" 0
        xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,30,0,0,0,0,0,$x,$((x + width - 1)),0,0"
    fi
    QT_SCREEN_SCALE_FACTORS=$(IFS=';'; echo "${scales[*]}")
    export QT_SCREEN_SCALE_FACTORS
}

# --- sound

# Starts PulseAudio in $XDG_RUNTIME_DIR with a null sink named "null" as its
# only output (record it from "null.monitor"), through the given command
# prefix if any, and waits until it answers. Its log is LOG.
start_pulse() {
    local log=$1
    shift
    "$@" pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1" >"$log" 2>&1 &
    pids+=($!)
    wait_while_running "${pids[-1]}" "$@" pactl info >/dev/null 2>&1 ||
        session_failed "PulseAudio did not start; its log: $(cat "$log")"
}

pipewire_pulse_runs() { pactl info 2>/dev/null | grep -q 'on PipeWire'; }

# Starts PipeWire, its session manager and its PulseAudio server in
# $XDG_RUNTIME_DIR, with a null sink named "null" as the output, and waits
# until the sink is the default. Their logs go to the folder LOGS. The
# session manager wants a session bus.
#
# The graph runs in cycles of 1024 frames, PipeWire's own default, whatever
# its streams ask for: the program's asks for 10 ms, which would shorten them
# to 256 frames (5.3 ms). A virtual machine's processors wake late often
# enough to miss such a cycle, even idle, and a stream is silent for a
# cycle its server missed. The PulseAudio server's log says each time its
# streams missed one; both are exported for the tests (GUSHARIN_TEST_SERVER_LOG
# and GUSHARIN_TEST_SERVER_CYCLE_US, see tests/ServerStalls.h).
start_pipewire() {
    local logs=$1 cycle=1024 rate=48000
    pipewire >"$logs/pipewire.log" 2>&1 &
    pids+=($!)
    wait_while_running "${pids[-1]}" test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
        session_failed "PipeWire did not start: $(tail -n 20 "$logs/pipewire.log")" || return
    wireplumber >"$logs/wireplumber.log" 2>&1 &
    pids+=($!)
    # A client asking before the server has made its folder makes it
    # itself, and a server that finds it made between its look and its own
    # mkdir gives up ("File exists"): the folder is there before either.
    mkdir -m 700 "$XDG_RUNTIME_DIR/pulse"
    PIPEWIRE_DEBUG=pw.node:3 pipewire-pulse >"$logs/pipewire-pulse.log" 2>&1 &
    pids+=($!)
    wait_while_running "${pids[-1]}" pipewire_pulse_runs &&
        pactl load-module module-null-sink sink_name=null >/dev/null 2>&1 ||
        session_failed "PipeWire's PulseAudio server did not start: $(tail -n 20 "$logs"/*.log)" || return
    # The default sink is kept in the session manager's metadata, which
    # wireplumber makes once it has loaded its profile: until then the server
    # refuses to set it ("Not supported"), as one busy Debian 13 run found.
    wait_until pactl set-default-sink null 2>/dev/null &&
        pw-metadata -n settings 0 clock.force-quantum "$cycle" >/dev/null ||
        session_failed "PipeWire's session manager took no default sink: $(tail -n 20 "$logs/wireplumber.log")" || return
    export GUSHARIN_TEST_SERVER_LOG=$logs/pipewire-pulse.log
    export GUSHARIN_TEST_SERVER_CYCLE_US=$((cycle * 1000000 / rate))
}
