# shellcheck shell=bash
# Sourced by the checks that run in clean Debian systems of a release
# (check-fresh.sh, check-package.sh), once they have read their arguments.
#
#   clean_check_start NAME SCRIPT TARGET OPTION...
#
# TARGET is a release or --all. Without root, SCRIPT runs again under sudo
# with TARGET and the options, and its status is this one's. As root, --all
# runs SCRIPT for each release of clean_check_releases in turn with the
# options, says which failed and ends; a single release returns, for the
# script to go on with it.

clean_check_releases=(bookworm trixie)

clean_check_start() {
    local name=$1 script=$2 target=$3 release failed=() all
    shift 3
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "$name: needs root (or sudo) for debootstrap, mount and chroot" >&2; exit 1; }
        exec sudo bash "$script" "$target" "$@"
    fi
    [ "$target" = --all ] || return 0
    for release in "${clean_check_releases[@]}"; do
        bash "$script" "$release" "$@" || failed+=("$release")
    done
    [ ${#failed[@]} -eq 0 ] || { echo "$name: FAILED on ${failed[*]}"; exit 1; }
    all=${clean_check_releases[*]}
    echo "$name: PASSED on ${all// / and }"
    exit 0
}
