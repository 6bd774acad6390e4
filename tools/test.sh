#!/usr/bin/env bash
# Builds gusharin and runs every test: a Release build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a minute of fuzzing
# the sound reader (tools/fuzz.sh runs it longer). All run to the end and
# are reported before the script fails, so that a failure in the one does not
# hide the others.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
for preset in release asan; do
    if ! tools/setup.sh "$preset" --tests; then
        failed+=("$preset (set-up or build)")
        continue
    fi
    ctest --preset "$preset" || failed+=("$preset")
done
tools/fuzz.sh 60 || failed+=("fuzz")
if [ ${#failed[@]} -gt 0 ]; then
    echo "gusharin: the tests failed in: ${failed[*]}" >&2
    exit 1
fi
echo "gusharin: the tests passed in the release and asan builds, and the fuzz run found nothing"
