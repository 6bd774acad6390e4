#!/usr/bin/env bash
# Builds the fuzz target of the WAV reader and the converter with clang,
# under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# it for SECONDS (60 unless told otherwise) from the five generated sounds and
# the small broken files in fuzz/seeds. What it finds stays in
# build/fuzz/findings; the inputs it learns from are thrown away.
#
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
tools/setup.sh fuzz --fuzz

corpus=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$corpus" "$log"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"
if ! build/fuzz/fuzz/wave_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -dict=fuzz/wave.dict -artifact_prefix="$findings/" "$corpus" build/fuzz/sounds fuzz/seeds >"$log" 2>&1; then
    cat "$log" >&2
    echo "gusharin: the fuzz run found a fault; the input is in $findings" >&2
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss_mb)|^Done ' "$log"
