#!/usr/bin/env bash
# Runs one test with what every test may rely on, whatever the caller's
# environment: a UTF-8 locale (a fresh system sets none, and the X tools then
# print the program's Japanese titles as octal escapes), a temporary folder of
# its own that is removed afterwards, and a deadline ahead of CTest's. At the
# deadline the test and all it started get SIGTERM, so that every script's
# clean-up runs and the X servers remove their lock files, instead of being
# killed outright by CTest.
#
#   within.sh SECONDS command args...
set -uo pipefail
limit=$1
shift
export LC_ALL=C.UTF-8
unset LANGUAGE
scratch=$(mktemp -d /tmp/gusharin-test.XXXXXX)
export TMPDIR=$scratch
timeout --kill-after=10 "$limit" "$@"
status=$?
[ "$status" -eq 124 ] && echo "within: the test did not end within $limit s and was stopped" >&2
rm -rf "$scratch"
exit "$status"
