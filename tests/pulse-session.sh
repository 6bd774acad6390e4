#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null
# sink named "null"; record what reaches it from "null.monitor". Where
# PulseAudio is not installed, the command runs all the same with
# GUSHARIN_TEST_NO_PULSE saying so, so that it can skip what needs sound. A
# server that is installed but does not come up fails the run, with its log:
# a suite that skipped its sound for that would pass without having played.
set -euo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset PULSE_SERVER
# shellcheck source=tests/harness/session.sh
. "$(dirname "$0")/harness/session.sh"
trap 'stop_started; rm -rf "$runtime"' EXIT

if command -v pulseaudio >/dev/null; then
    start_pulse "$runtime/pulse.log"
else
    export GUSHARIN_TEST_NO_PULSE="PulseAudio is not installed"
fi

"$@"
