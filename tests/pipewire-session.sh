#!/usr/bin/env bash
# Runs a command with a private PipeWire server and PipeWire's PulseAudio
# server (pipewire-pulse, which most desktops now run in place of
# PulseAudio), whose only output is a null sink named "null"; record what
# reaches it from "null.monitor". PipeWire's session manager, which links
# the program's stream to the sink, wants a session bus: the whole runs on a
# private one. Where they are not installed, the command runs all the same
# with GUSHARIN_TEST_NO_PULSE saying so, so that it can skip what needs
# sound; servers that are installed but do not come up fail the run, with
# their logs. The tests are told how to see when the server fell behind (see
# start_pipewire_null_sink).
set -uo pipefail
if [ "${1:-}" != --on-private-bus ]; then
    exec dbus-run-session -- "$0" --on-private-bus "$@"
fi
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset PULSE_SERVER

# shellcheck source=tests/headless.sh
. "$(dirname "$0")/headless.sh"
pids=()
cleanup() {
    stop_started
    rm -rf "$runtime"
}
trap cleanup EXIT

if ! command -v pipewire-pulse >/dev/null || ! command -v wireplumber >/dev/null; then
    export GUSHARIN_TEST_NO_PULSE="PipeWire's PulseAudio server or its session manager is not installed"
elif ! start_pipewire_null_sink "$runtime"; then
    echo "pipewire-session.sh: PipeWire did not start; its logs:" >&2
    tail -n 20 "$runtime"/*.log >&2
    exit 1
fi

"$@"
