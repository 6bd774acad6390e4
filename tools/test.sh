#!/usr/bin/env bash
# Builds gusharin and runs every test: a Release build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, shellcheck on every shell
# script, then a minute of fuzzing the sound reader (tools/fuzz.sh runs it
# longer). All run to the end and are reported before the script fails, so
# that a failure in the one does not hide the others.
set -uo pipefail
cd "$(dirname "$0")/.." || exit

# What passing suites left out or noted, which ctest does not show: a suite
# passes with rows skipped, or with what a busy machine held up let off
# (sounds played again where the server fell behind, touches that waited
# after a slow repaint).
report_skips() {
    local preset=$1 said
    said=$(awk '/^[0-9]+\/[0-9]+ Test: / { suite = $3 }
        /^SKIP   :/ || /^QINFO  :/ || / are left out$/ { print "  " suite ": " $0 }' \
        "build/$preset/Testing/Temporary/LastTest.log" 2>/dev/null)
    [ -z "$said" ] || printf 'gusharin: what the suites of the %s build skipped or noted:\n%s\n' "$preset" "$said"
}

failed=()
for preset in release asan; do
    start=$SECONDS
    if ! tools/setup.sh "$preset" --tests; then
        failed+=("$preset (set-up or build)")
        continue
    fi
    built=$SECONDS
    ctest --preset "$preset" || failed+=("$preset")
    report_skips "$preset"
    echo "gusharin: the $preset build took $((built - start)) s, its suites $((SECONDS - built)) s"
done
# Every shell script: those named *.sh, sourced ones too, and those that
# start bash by their first line; shellcheck is installed with the test
# packages by the set-up above.
shell_scripts() {
    find . \( -path ./build -o -path ./.git \) -prune -o -type f -print | while read -r file; do
        if [[ $file == *.sh ]] || head -n 1 "$file" | grep -q '^#!.*\bbash\b'; then echo "$file"; fi
    done | sort
}
mapfile -t scripts < <(shell_scripts)
if shellcheck -x "${scripts[@]}"; then
    echo "gusharin: shellcheck finds nothing in the ${#scripts[@]} shell scripts"
else
    failed+=("shellcheck")
fi
start=$SECONDS
tools/fuzz.sh 60 || failed+=("fuzz")
echo "gusharin: the fuzz run took $((SECONDS - start)) s with its build"
if [ ${#failed[@]} -gt 0 ]; then
    echo "gusharin: the tests failed in: ${failed[*]}" >&2
    exit 1
fi
echo "gusharin: the shell scripts are clean, the tests passed in the release and asan builds, and the fuzz run found nothing"
