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
# The sanitizers' settings are built into the program; the stress test's own
# screen, as CTest gives it.
export QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/stress-screen.json"
exec build/asan/tests/stress "${1:-100000}" ${2:+"$2"}
