# shellcheck shell=bash
# Sourced by the scripts that work in a clean Debian: makes the clean system
# of a release once with debootstrap, copies it for each run, and enters the
# copy with /proc, /sys and /dev mounted and apt's downloads kept between
# runs. Every process started in the copy and every mount is undone on the way
# out. One cache serves every check, and runs at once: a clean system is made
# under a lock that its copies wait for, and each run has apt's downloads of
# its own, taken from the cache and given back to it.
#
#   debian_root_cache             the cache that the checks share by default
#   debian_root_name RELEASE      "Debian 12" for bookworm, and so on
#   debian_root_make CACHE REL    the clean system in CACHE/REL (bookworm,
#                                 trixie or forky), made anew when older than
#                                 30 days
#   debian_root_copy CACHE REL    a copy of it in $debian_root, mounted
#   debian_root_cleanup           ends what runs there, unmounts, keeps what
#                                 apt downloaded there, removes it

# shellcheck source=tools/apt-archive.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-archive.sh"

# shellcheck disable=SC2034 # read by the scripts that source this
debian_root_cache=/var/tmp/gusharin-clean-systems
debian_root=""
debian_root_archives=""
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

# Runs the command holding the release's lock, shared (-s) or exclusive
# (-x): a clean system is made only while no run copies it.
debian_root_locked() {
    local cache=$1 release=$2 mode=$3
    shift 3
    mkdir -p "$cache"
    (
        flock "$mode" 9
        "$@"
    ) 9>"$cache/$release.lock"
}

debian_root_make() {
    command -v debootstrap >/dev/null || {
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    }
    # Which of two runs makes it, the other waits for and then uses.
    debian_root_locked "$1" "$2" -x debian_root_make_locked "$1" "$2"
}

debian_root_make_locked() {
    local cache=$1 release=$2
    local base=$cache/$release name
    name=$(debian_root_name "$release")
    mkdir -p "$cache/archives/$release" "$cache/debootstrap/$release"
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
    # debootstrap leaves the packages it installed in the system too; they
    # are in its own cache.
    find "$base/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete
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
    debian_root_locked "$cache" "$release" -s cp -a "$cache/$release/." "$debian_root/"
    # Each run has a folder of apt's downloads of its own, as apt holds a
    # lock on the folder while it works. The packages come in as links,
    # which cost no room: apt replaces a package file whole, never writes
    # into one.
    debian_root_archives=$cache/archives/$release
    find "$debian_root_archives" -maxdepth 1 -name '*.deb' -exec ln -f -t "$debian_root/var/cache/apt/archives" {} +
    # A mount point of its own, as the root of a real system is, so that a
    # test can make private mount namespaces in it.
    mount --bind "$debian_root" "$debian_root" && debian_root_mounts+=("$debian_root")
    mount -t proc proc "$debian_root/proc" && debian_root_mounts+=("$debian_root/proc")
    mount -t sysfs -o ro sysfs "$debian_root/sys" && debian_root_mounts+=("$debian_root/sys")
    # A slave copy, so that unmounting it never reaches the host's /dev.
    mount --rbind --make-rslave /dev "$debian_root/dev" && debian_root_mounts+=("$debian_root/dev")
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
    debian_root_keep_downloads
    if grep -q " $debian_root/" /proc/mounts; then
        echo "$debian_root is still mounted somewhere; left in place" >&2
    else
        rm -rf --one-file-system "$debian_root"
    fi
    debian_root=""
}

# The packages that the run downloaded, linked into the cache for the next
# one; a package that another run gave back first is there already.
debian_root_keep_downloads() {
    local package
    for package in "$debian_root/var/cache/apt/archives/"*.deb; do
        { [ -f "$package" ] && [ ! -L "$package" ]; } || continue
        [ -e "$debian_root_archives/${package##*/}" ] || ln "$package" "$debian_root_archives/" 2>/dev/null ||
            [ -e "$debian_root_archives/${package##*/}" ] ||
            echo "could not keep ${package##*/} in $debian_root_archives" >&2
    done
}
