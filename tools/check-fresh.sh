#!/usr/bin/env bash
# Runs the project's CI on a clean Debian 12, as CI runs it on a new machine:
# a fresh debootstrap system, the committed main cloned into it with the
# shared folder beside it, and .ci/run started there as root with an empty
# environment, CI=true and no standard input. Whatever the tests need must be
# installed by the project's own scripts.
#
#   tools/check-fresh.sh [--cache FOLDER] [--keep-log FILE]
#
# --cache     where the clean system and apt's downloads are kept between
#             runs (default /var/tmp/gusharin-check-fresh)
# --keep-log  where the run's output is written besides the terminal
#             (default CACHE/last-run.log)
#
# Needs root for debootstrap, mount and chroot (through sudo otherwise) and
# Debian's archive. Not part of CI itself.
set -euo pipefail
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
shared=$(realpath -m "$source/../shared")
cache=/var/tmp/gusharin-check-fresh
log=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cache) cache=$(realpath -m "$2"); shift 2 ;;
        --keep-log) log=$(realpath -m "$2"); shift 2 ;;
        *) echo "usage: tools/check-fresh.sh [--cache FOLDER] [--keep-log FILE]" >&2; exit 2 ;;
    esac
done
log=${log:-$cache/last-run.log}
say() { echo "check-fresh: $*"; }

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "check-fresh: needs root (or sudo) for debootstrap, mount and chroot" >&2; exit 1; }
    exec sudo bash "$self" --cache "$cache" --keep-log "$log"
fi
[ -d "$shared" ] || { echo "check-fresh: $shared is missing; CI lays it beside the project" >&2; exit 1; }
commit=$(git -C "$source" rev-parse --verify main)
start=$(date +%s)

# shellcheck source=tools/debian-root.sh
. "$source/tools/debian-root.sh"
trap debian_root_cleanup EXIT
debian_root_make "$cache" | sed 's/^/check-fresh: /'
debian_root_copy "$cache"

mkdir -p "$debian_root/ci"
git clone --quiet --branch main --single-branch "file://$source" "$debian_root/ci/main"
cp -a "$shared" "$debian_root/ci/shared"
chmod -R a-w "$debian_root/ci/shared"
say "main at ${commit:0:12} in a clean Debian 12 at $debian_root"

mkdir -p "$(dirname "$log")"
set +e
chroot "$debian_root" /usr/bin/env -i CI=true HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /ci/main && exec bash .ci/run' </dev/null 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

# What the tests left behind in the system's temporary folders.
leftovers=$(cd "$debian_root/tmp" && find . -mindepth 1 -maxdepth 1 ! -name .X11-unix ! -name .ICE-unix | sort | paste -sd ' ')
if [ -n "$leftovers" ]; then
    say "left behind in /tmp: $leftovers"
    [ "$status" -ne 0 ] || status=1
fi
if [ "$status" -eq 0 ]; then
    say "PASSED in $(($(date +%s) - start)) s (main at ${commit:0:12}; the output is in $log)"
else
    say "FAILED in $(($(date +%s) - start)) s (main at ${commit:0:12}; the output is in $log)"
fi
exit "$status"
