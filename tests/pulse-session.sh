#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null
# sink named "null"; record what reaches it from "null.monitor". Where no
# server can be started, the command runs all the same with
# GUSHARIN_TEST_NO_PULSE saying why, so that it can skip what needs sound.
set -uo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset PULSE_SERVER

pid=""
cleanup() {
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
    rm -rf "$runtime"
}
trap cleanup EXIT

if command -v pulseaudio >/dev/null; then
    # shellcheck source=tests/headless.sh
    . "$(dirname "$0")/headless.sh"
    start_null_sink "$runtime/pulse.log" ||
        export GUSHARIN_TEST_NO_PULSE="PulseAudio did not start: $(tail -n 1 "$runtime/pulse.log")"
    pid=$pulse_pid
else
    export GUSHARIN_TEST_NO_PULSE="PulseAudio is not installed"
fi

"$@"
