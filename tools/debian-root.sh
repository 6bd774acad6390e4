# Sourced by the scripts that work in a clean Debian 12: makes the clean
# system once with debootstrap, copies it for each run, and enters the copy
# with /proc, /sys and /dev mounted and apt's downloads kept between runs.
# Every process started in the copy and every mount is undone on the way out.
#
#   debian_root_make CACHE        the clean system in CACHE/bookworm, made
#                                 anew when older than 30 days
#   debian_root_copy CACHE        a copy of it in $debian_root, mounted
#   debian_root_cleanup           ends what runs there, unmounts, removes it

debian_root=""
debian_root_mounts=()

debian_root_make() {
    local cache=$1
    local base=$cache/bookworm
    command -v debootstrap >/dev/null || {
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    }
    mkdir -p "$cache/archives/partial" "$cache/debootstrap"
    if [ -e "$cache/bookworm.made" ] && [ -z "$(find "$cache/bookworm.made" -mtime +30)" ]; then
        echo "using the clean Debian 12 made $(stat -c %y "$cache/bookworm.made" | cut -d. -f1)"
        return
    fi
    echo "making a clean Debian 12 with debootstrap in $base"
    rm -rf "$base" "$cache/bookworm.made"
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$base" http://deb.debian.org/debian \
        >"$cache/debootstrap.log" 2>&1 || { tail -n 30 "$cache/debootstrap.log" >&2; return 1; }
    cat >"$base/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
    # Keep what apt downloads, for the next run.
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$base/etc/apt/apt.conf.d/10keep-downloads"
    rm -f "$base/etc/apt/apt.conf.d/docker-clean"
    touch "$cache/bookworm.made"
}

debian_root_copy() {
    local cache=$1
    debian_root=$(mktemp -d "$cache/run.XXXXXX")
    cp -a "$cache/bookworm/." "$debian_root/"
    # A mount point of its own, as the root of a real system is, so that a
    # test can make private mount namespaces in it.
    mount --bind "$debian_root" "$debian_root" && debian_root_mounts+=("$debian_root")
    mount -t proc proc "$debian_root/proc" && debian_root_mounts+=("$debian_root/proc")
    mount -t sysfs -o ro sysfs "$debian_root/sys" && debian_root_mounts+=("$debian_root/sys")
    # A slave copy, so that unmounting it never reaches the host's /dev.
    mount --rbind --make-rslave /dev "$debian_root/dev" && debian_root_mounts+=("$debian_root/dev")
    mount --bind "$cache/archives" "$debian_root/var/cache/apt/archives" &&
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
    if grep -q " $debian_root/" /proc/mounts; then
        echo "$debian_root is still mounted somewhere; left in place" >&2
    else
        rm -rf --one-file-system "$debian_root"
    fi
    debian_root=""
}
