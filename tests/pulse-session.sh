#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null
# sink named "null"; record what reaches it from "null.monitor". Where
# PulseAudio is not installed, the command runs all the same with
# GUSHARIN_TEST_NO_PULSE saying so, so that it can skip what needs sound. A
# server that is installed but does not come up fails the run, with its log:
# a suite that skipped its sound for that would pass without having played.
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
    start_null_sink "$runtime/pulse.log"
    up=$?
    pid=$pulse_pid
    if [ "$up" != 0 ]; then
        echo "pulse-session.sh: PulseAudio did not start; its log:" >&2
        cat "$runtime/pulse.log" >&2
        exit 1
    fi
else
    export GUSHARIN_TEST_NO_PULSE="PulseAudio is not installed"
fi

"$@"
