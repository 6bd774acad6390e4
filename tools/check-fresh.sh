#!/usr/bin/env bash
# Runs the project's CI on a clean Debian, as CI runs it on a new machine: a
# fresh debootstrap system, the committed main (or another commit) cloned into
# it as main with the shared folder beside it, and .ci/run started there as
# root with an empty environment, CI=true and no standard input; on Debian 13
# and testing, where CI does not run, the README's test command instead.
# Whatever the tests need must be installed by the project's own scripts.
#
#   tools/check-fresh.sh [bookworm | trixie | forky | --all] [--home] [--windows] [--commit REF] [--cache FOLDER] [--keep-log FILE]
#
# The release: Debian 12 (bookworm, as CI has it) unless told otherwise;
# trixie is Debian 13, forky the testing release; --all runs bookworm, then
# trixie, and fails if either does.
# --home      the clone goes into root's home (/root/ci/main), which only root
#             may enter, instead of /ci/main
# --windows   instead of CI's command, the Windows check (tools/check-windows.sh)
#             twice, as a new user would run it: the first run unpacks Qt for
#             Windows from the shared folder (or builds it where none there
#             fits), the second reuses it; each run's time is said
# --commit    the branch or commit of this checkout to clone, as main,
#             instead of main: a branch's CI before it is merged
# --cache     where the clean systems and apt's downloads are kept between
#             runs, shared with the other checks that use them (default
#             /var/tmp/gusharin-clean-systems)
# --keep-log  where the run's output is written besides the terminal
#             (default CACHE/last-run-RELEASE.log)
#
# Needs root for debootstrap, mount and chroot (through sudo otherwise) and
# Debian's archive. Not part of CI itself.
set -euo pipefail
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
shared=$(realpath -m "$source/../shared")
usage="usage: tools/check-fresh.sh [bookworm | trixie | forky | --all] [--home] [--windows] [--commit REF] [--cache FOLDER] [--keep-log FILE]"
# shellcheck source=tools/debian-root.sh
. "$source/tools/debian-root.sh"
cache=$debian_root_cache
log=""
release=bookworm
all=0
home=0
windows=0
ref=main
while [ $# -gt 0 ]; do
    case "$1" in
        bookworm | trixie | forky) release=$1; shift ;;
        --all) all=1; shift ;;
        --home) home=1; shift ;;
        --windows) windows=1; shift ;;
        --commit) ref=${2:?$usage}; shift 2 ;;
        --cache) cache=$(realpath -m "${2:?$usage}"); shift 2 ;;
        --keep-log) log=$(realpath -m "${2:?$usage}"); shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
options=(--cache "$cache" --commit "$ref")
[ "$home" -eq 0 ] || options+=(--home)
[ "$windows" -eq 0 ] || options+=(--windows)
# Each release of --all writes its own log.
[ -z "$log" ] || [ "$all" -eq 1 ] || options+=(--keep-log "$log")
# shellcheck source=tools/clean-check.sh
. "$source/tools/clean-check.sh"
clean_check_start check-fresh "$self" "$([ "$all" -eq 1 ] && echo --all || echo "$release")" "${options[@]}"

check=CI
command="exec bash .ci/run"
# CI runs on Debian 12, and the prebuilt Qt for Windows that its Windows check
# takes is built from Debian 12's Qt: on a later release the README's test
# command is what a user runs.
if [ "$release" != bookworm ]; then
    check="the tests"
    command="exec bash tools/test.sh"
fi
if [ "$windows" -eq 1 ]; then
    check="the Windows check"
    # shellcheck disable=SC2016 # expanded by the shell in the clean system
    command='for run in first second; do
        start=$(date +%s)
        bash tools/check-windows.sh || exit 1
        echo "check-fresh: the $run Windows check passed in $(($(date +%s) - start)) s"
    done'
fi
log=${log:-$cache/last-run-$release$([ "$windows" -eq 0 ] || echo -windows).log}
say() { echo "check-fresh: $*"; }
[ -d "$shared" ] || { echo "check-fresh: $shared is missing; CI lays it beside the project" >&2; exit 1; }
commit=$(git -C "$source" rev-parse --verify --quiet "$ref^{commit}") || { echo "check-fresh: $ref is no commit of $source" >&2; exit 1; }
start=$(date +%s)

trap debian_root_cleanup EXIT
debian_root_make "$cache" "$release" | sed 's/^/check-fresh: /'
debian_root_copy "$cache" "$release"

folder=/ci
[ "$home" -eq 0 ] || folder=/root/ci
mkdir -p "$debian_root$folder"
git clone --quiet --no-checkout "file://$source" "$debian_root$folder/main"
git -C "$debian_root$folder/main" checkout --quiet -B main "$commit"
cp -a "$shared" "$debian_root$folder/shared"
chmod -R a-w "$debian_root$folder/shared"
say "$ref at ${commit:0:12} in $folder/main of a clean $(debian_root_name "$release") at $debian_root"

mkdir -p "$(dirname "$log")"
set +e
chroot "$debian_root" /usr/bin/env -i CI=true HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd $folder/main && $command" </dev/null 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

# What the tests left behind in the system's temporary folders.
leftovers=$(cd "$debian_root/tmp" && find . -mindepth 1 -maxdepth 1 ! -name .X11-unix ! -name .ICE-unix | sort | paste -sd ' ')
if [ -n "$leftovers" ]; then
    say "left behind in /tmp: $leftovers"
    [ "$status" -ne 0 ] || status=1
fi
verdict=PASSED
[ "$status" -eq 0 ] || verdict=FAILED
say "$check $verdict on $release in $(($(date +%s) - start)) s ($ref at ${commit:0:12} in $folder; the output is in $log)"
exit "$status"
