#!/usr/bin/env bash
# Builds gusharin and runs every test: a Release build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in release asan; do
    tools/setup.sh "$preset" --tests
    ctest --preset "$preset" --timeout 300
done
