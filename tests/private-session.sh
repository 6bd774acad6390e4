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
# With --hand, the folder DIR is handed to the session, read-only, as
# $SESSION_FOLDER/handed/NAME: `nobody` may not reach it where it is (a
# checkout in root's home), and is shown nothing else of the folders above it.
#
#   private-session.sh [--system-bus] [--out DIR] [--hand DIR NAME]... -- command args...
set -euo pipefail

system_bus=0
out=""
handed=""
while [ $# -gt 0 ]; do
    case "$1" in
        --system-bus) system_bus=1; shift ;;
        --out) out=$(realpath -m "$2"); shift 2 ;;
        --hand) handed+="$(realpath "$2")"$'\t'"$3"$'\n'; shift 3 ;;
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
mkdir -m 755 "$work/handed"
while IFS=$'\t' read -r folder name; do
    if [ -n "$folder" ]; then mkdir -m 755 "$work/handed/$name"; fi
done <<<"$handed"
# The bus's configuration, where nobody reads it.
cp "$(dirname "$(realpath "$0")")/private-bus.conf" "$work/bus.conf"
chmod 644 "$work/bus.conf"
status=0
# A /tmp of its own hides the folder, which is then reached from where the
# shell stands, with the folders handed to it bound inside.
cd "$work"
# shellcheck disable=SC2016 # expanded by the shells inside
unshare -m -n -p --fork --kill-child --mount-proc -- env SYSTEM_BUS="$system_bus" BUS_CONFIG=/tmp/session/bus.conf HANDED="$handed" \
    bash -c 'while IFS=$'\''\t'\'' read -r folder name; do
                 [ -n "$folder" ] || continue
                 mount --bind "$folder" "handed/$name" && mount -o remount,bind,ro "handed/$name" || exit 1
             done <<<"$HANDED"
             mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix && mkdir /tmp/session &&
             mount --rbind /proc/self/cwd /tmp/session &&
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
