#!/usr/bin/env bash
# Runs a command as `nobody` in private mount, network and process
# namespaces, with a /tmp, a home and a runtime folder of its own, on a private session bus
# (and, with --system-bus, on a private system bus too, where nothing is
# started on demand). A desktop started there collides with nothing else on
# the machine: XWayland's display number, the portal's pictures in /tmp; and
# whatever it started ends with it, however it ends.
# The command runs in a clean environment: PATH, HOME, XDG_RUNTIME_DIR,
# LC_ALL=C.UTF-8, TMPDIR=/tmp and SESSION_FOLDER, a folder that `nobody`
# may write to and that holds the home and runtime folders. With --out,
# what the command leaves in $SESSION_FOLDER/out is copied to DIR when it ends.
#
#   private-session.sh [--system-bus] [--out DIR] -- command args...
set -euo pipefail

system_bus=0
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --system-bus) system_bus=1; shift ;;
        --out) out=$(realpath -m "$2"); shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done

# 77: CTest's word for a test that was skipped.
[ "$(id -u)" -eq 0 ] || { echo "private-session: needs root, to run the session as nobody in namespaces of its own" >&2; exit 77; }
namespaces=$(unshare -m -n -p --fork --kill-child --mount-proc -- true 2>&1) ||
    { echo "private-session: private namespaces cannot be made here: $namespaces" >&2; exit 77; }
work=$(mktemp -d)
# What the command left goes out however the session ends, a deadline too.
finish() {
    if [ -n "$out" ]; then
        mkdir -p "$out"
        cp -r "$work/out/." "$out/"
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT
chmod 755 "$work"
mkdir -m 700 "$work/home" "$work/runtime" "$work/out"
chown nobody:nogroup "$work" "$work/home" "$work/runtime" "$work/out"
here=$(dirname "$(realpath "$0")")
status=0
# A /tmp of its own hides the folder, which is then reached from where the
# shell stands.
cd "$work"
unshare -m -n -p --fork --kill-child --mount-proc -- env SYSTEM_BUS="$system_bus" BUS_CONFIG="$here/private-bus.conf" \
    bash -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix && mkdir /tmp/session &&
             mount --bind /proc/self/cwd /tmp/session &&
             exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
                 env PATH=/usr/bin:/bin HOME=/tmp/session/home XDG_RUNTIME_DIR=/tmp/session/runtime \
                 LC_ALL=C.UTF-8 TMPDIR=/tmp SESSION_FOLDER=/tmp/session SYSTEM_BUS="$SYSTEM_BUS" BUS_CONFIG="$BUS_CONFIG" \
                 bash -c '\''if [ "$SYSTEM_BUS" = 1 ]; then
                                 dbus-daemon --config-file="$BUS_CONFIG" --address="unix:path=$XDG_RUNTIME_DIR/system-bus" --fork
                                 export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system-bus"
                             fi
                             unset SYSTEM_BUS BUS_CONFIG
                             exec dbus-run-session -- "$@"'\'' private-session "$@"' private-session "$@" || status=$?
exit "$status"
