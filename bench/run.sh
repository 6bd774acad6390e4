#!/usr/bin/env bash
# Builds a Release and measures the desktop copy on headless desktops of two
# sizes: its time against `xwd -root`, and its resident memory against a bare
# window showing the same picture.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh release --tests >/dev/null
bench=build/release/bench/copy_bench
session=tests/x-session.sh

for size in 1920x1080 3840x2160; do
    "$session" --size "$size" -- "$bench" time 2>/dev/null
done

size=3840x2160
ours=$("$session" --size "$size" -- "$bench" memory 2>/dev/null)
bare=$("$session" --size "$size" -- "$bench" minimal 2>/dev/null)
picture=$((3840 * 2130 * 4 / 1024))
echo "resident after a copy at $size: ${ours} kB; bare window with the same picture: ${bare} kB;" \
    "extra: $((ours - bare)) kB = $(awk "BEGIN { printf \"%.2f\", ($ours - $bare) / $picture }") pictures of ${picture} kB"
