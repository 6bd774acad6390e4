#!/usr/bin/env bash
# Builds gusharin under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the seeded stress run: ACTIONS random user actions (100000 unless
# given) from SEED (the run's own fixed seed unless given). A crash, a
# sanitizer report or a broken invariant ends it with a non-zero status.
#
#   tools/stress.sh [ACTIONS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh asan --tests
# The asan test preset's environment, and the stress test's own screen.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/stress-screen.json"
exec build/asan/tests/stress "${1:-100000}" ${2:+"$2"}
