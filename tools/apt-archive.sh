# shellcheck shell=bash
# Sourced. The archive this machine's own apt sources take packages from,
# so that a clean system or a source entry made here takes the same one:
#   apt_archive       the archive of the release's own suite
#   apt_archive_security  the archive of its security suite
# Both read the one-line lists and the deb822 files under /etc/apt.

# Each "deb" entry as "URI SUITE", one per suite.
apt_archive_entries() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -r "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                           print $i, $(i + 1) }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        awk 'function flush(   n, s, u, i, j) {
                 if (types ~ /(^| )deb( |$)/ && enabled !~ /^no$/) {
                     n = split(uris, u, " "); s = split(suites, su, " ")
                     for (i = 1; i <= n; i++) for (j = 1; j <= s; j++) print u[i], su[j]
                 }
                 types = uris = suites = ""; enabled = "yes"
             }
             BEGIN { enabled = "yes" }
             /^[ \t]*#/ { next }
             /^[ \t]*$/ { flush(); next }
             { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
             key == "types:" { types = $0 }
             key == "uris:" { uris = $0 }
             key == "suites:" { suites = $0 }
             key == "enabled:" { enabled = tolower($0) }
             END { flush() }' "$file"
    done
}

apt_archive() {
    apt_archive_entries | awk '$2 !~ /-(security|updates|backports|proposed-updates)$/ { print $1; exit }'
}

apt_archive_security() {
    apt_archive_entries | awk '$2 ~ /-security$/ { print $1; exit }'
}
