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
# start_pipewire).
set -euo pipefail
[ "${1:-}" = --inner ] || exec dbus-run-session -- "$0" --inner "$@"
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
unset PULSE_SERVER
# shellcheck source=tests/harness/session.sh
. "$(dirname "$0")/harness/session.sh"
trap 'stop_started; rm -rf "$runtime"' EXIT

if ! command -v pipewire-pulse >/dev/null || ! command -v wireplumber >/dev/null; then
    export GUSHARIN_TEST_NO_PULSE="PipeWire's PulseAudio server or its session manager is not installed"
else
    start_pipewire "$runtime"
fi

"$@"
