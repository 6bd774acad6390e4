# shellcheck shell=bash
# Sourced by the scripts that work in a clean Debian: makes the clean system
# of a release once with debootstrap, copies it for each run, and enters the
# copy with /proc, /sys and /dev mounted and apt's downloads kept between
# runs. Every process started in the copy and every mount is undone on the way
# out.
#
#   debian_root_name RELEASE      "Debian 12" for bookworm, and so on
#   debian_root_make CACHE REL    the clean system in CACHE/REL (bookworm,
#                                 trixie or forky), made anew when older than
#                                 30 days
#   debian_root_copy CACHE REL    a copy of it in $debian_root, mounted
#   debian_root_cleanup           ends what runs there, unmounts, removes it

# shellcheck source=tools/apt-archive.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-archive.sh"

debian_root=""
debian_root_mounts=()
# shellcheck disable=SC2034 # read by the scripts that source this
debian_root_releases=(bookworm trixie forky)

debian_root_name() {
    case "$1" in
        bookworm) echo "Debian 12" ;;
        trixie) echo "Debian 13" ;;
        forky) echo "Debian testing (forky)" ;;
        *) echo "Debian $1" ;;
    esac
}

# The archive's suites for a release, from the archives this machine takes
# its own packages from: a stable release has its updates and security
# suites, testing only its own.
debian_root_sources() {
    local archive security
    archive=$(apt_archive)
    security=$(apt_archive_security)
    echo "deb $archive $1 main"
    if [ "$1" != forky ]; then
        echo "deb $archive $1-updates main"
        [ -z "$security" ] || echo "deb $security $1-security main"
    fi
}

debian_root_make() {
    local cache=$1 release=$2
    local base=$cache/$release name
    name=$(debian_root_name "$release")
    command -v debootstrap >/dev/null || {
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    }
    mkdir -p "$cache/archives/$release/partial" "$cache/debootstrap/$release"
    if [ -e "$base.made" ] && [ -z "$(find "$base.made" -mtime +30)" ]; then
        echo "using the clean $name made $(stat -c %y "$base.made" | cut -d. -f1)"
        return
    fi
    echo "making a clean $name with debootstrap in $base"
    rm -rf "$base" "$base.made"
    # debootstrap knows a release by its script; testing is built like sid.
    local script=/usr/share/debootstrap/scripts/$release
    [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
    local archive
    archive=$(apt_archive)
    [ -n "$archive" ] || { echo "this machine's apt sources name no Debian archive to make the clean system from" >&2; return 1; }
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap/$release" "$release" "$base" \
        "$archive" "$script" >"$cache/debootstrap-$release.log" 2>&1 ||
        { tail -n 30 "$cache/debootstrap-$release.log" >&2; return 1; }
    debian_root_sources "$release" >"$base/etc/apt/sources.list"
    # Testing's release file is valid for a week only, which a mirror that
    # lags behind, or a snapshot of the archive, has outlived.
    [ "$release" != forky ] || echo 'Acquire::Check-Valid-Until "false";' >"$base/etc/apt/apt.conf.d/10testing-mirror"
    # Keep what apt downloads, for the next run.
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$base/etc/apt/apt.conf.d/10keep-downloads"
    rm -f "$base/etc/apt/apt.conf.d/docker-clean"
    touch "$base.made"
}

debian_root_copy() {
    local cache=$1 release=$2
    debian_root=$(mktemp -d "$cache/run-$release.XXXXXX")
    cp -a "$cache/$release/." "$debian_root/"
    # A mount point of its own, as the root of a real system is, so that a
    # test can make private mount namespaces in it.
    mount --bind "$debian_root" "$debian_root" && debian_root_mounts+=("$debian_root")
    mount -t proc proc "$debian_root/proc" && debian_root_mounts+=("$debian_root/proc")
    mount -t sysfs -o ro sysfs "$debian_root/sys" && debian_root_mounts+=("$debian_root/sys")
    # A slave copy, so that unmounting it never reaches the host's /dev.
    mount --rbind --make-rslave /dev "$debian_root/dev" && debian_root_mounts+=("$debian_root/dev")
    mount --bind "$cache/archives/$release" "$debian_root/var/cache/apt/archives" &&
        debian_root_mounts+=("$debian_root/var/cache/apt/archives")
    cp /etc/resolv.conf "$debian_root/etc/resolv.conf"
}

# The ids of the processes that run inside the copy.
debian_root_processes() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" = "$debian_root" ] && echo "${process#/proc/}"
    done
    return 0
}

debian_root_cleanup() {
    [ -n "$debian_root" ] || return 0
    local pid i
    for pid in $(debian_root_processes); do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 50); do [ -z "$(debian_root_processes)" ] && break; sleep 0.1; done
    for pid in $(debian_root_processes); do kill -KILL "$pid" 2>/dev/null || true; done
    for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do
        umount -R "${debian_root_mounts[i]}" 2>/dev/null || umount -lR "${debian_root_mounts[i]}" 2>/dev/null || true
    done
    debian_root_mounts=()
    if grep -q " $debian_root/" /proc/mounts; then
        echo "$debian_root is still mounted somewhere; left in place" >&2
    else
        rm -rf --one-file-system "$debian_root"
    fi
    debian_root=""
}
