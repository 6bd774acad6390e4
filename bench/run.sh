#!/usr/bin/env bash
# Builds a Release and measures what a user feels, each figure against a
# floor measured in the same run, on headless desktops (Xvfb, openbox, a
# 30-pixel top panel) and a private sound server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh release --tests >/dev/null
bench=build/release/bench
session=tests/x-session.sh

for size in 1920x1080 3840x2160; do
    "$session" --size "$size" -- "$bench/copy_bench" time 2>/dev/null
    "$session" --size "$size" -- "$bench/tools_bench" gas 2>/dev/null
done
# A 200 % screen, and an 8K one.
QT_SCALE_FACTOR=2 "$session" --size 3840x2160 -- "$bench/copy_bench" time 2>/dev/null
QT_SCALE_FACTOR=2 "$session" --size 3840x2160 -- "$bench/tools_bench" gas 2>/dev/null
"$session" --size 7680x4320 -- "$bench/tools_bench" gas 2>/dev/null
# Two 3840 × 2160 monitors side by side, the panel over the primary on the
# left; then the second at scale 2. The copy of both is held to the time
# `xwd -root` takes for the whole screen.
two_4k="3840x2160+0+0*,3840x2160+3840+0"
for monitors in "$two_4k" "$two_4k@2"; do
    "$session" --size 7680x2160 --monitors "$monitors" -- "$bench/copy_bench" time 1.0 2>/dev/null
done
for tool in crayon bomb gun; do
    "$session" --size 3840x2160 -- "$bench/tools_bench" "$tool" 2>/dev/null
done
"$session" --size 3840x2160 -- "$bench/latency_bench" 2>/dev/null
QT_QPA_PLATFORM=offscreen tests/pulse-session.sh "$bench/sound_bench" 2>/dev/null
"$session" -- tests/pulse-session.sh "$bench/startup_bench" build/release/gusharin 2>/dev/null
"$session" -- tests/pulse-session.sh "$bench/idle_bench" 60 2>/dev/null

# Resident memory after a copy against bare windows showing the same
# pictures: on one monitor, the work area under the 30-pixel panel; on
# several (MONITORS as tests/x-session.sh --monitors takes them), each
# monitor's, the panel over the primary alone.
memory() {
    local size=$1 monitors=${2:-} width=${1%x*} height=${1#*x} on=() what ours settled later bare picture=0 item
    if [ -n "$monitors" ]; then
        on=(--monitors "$monitors")
        what="of $monitors"
        IFS=, read -r -a items <<<"$monitors"
        for item in "${items[@]}"; do
            width=${item%%x*} height=${item#*x} height=${height%%+*}
            [[ $item != *\** ]] || height=$((height - 30))
            picture=$((picture + width * height * 4 / 1024))
        done
    else
        what="at $size"
        picture=$((width * (height - 30) * 4 / 1024))
    fi
    read -r ours settled later < <("$session" --size "$size" "${on[@]}" -- "$bench/copy_bench" memory 2>/dev/null)
    bare=$("$session" --size "$size" "${on[@]}" -- "$bench/copy_bench" minimal 2>/dev/null)
    echo "resident after a copy $what: ${ours} kB; bare windows with the same pictures: ${bare} kB;" \
        "ratio $(awk "BEGIN { printf \"%.3f\", $ours / $bare }") (goal: at most 1.05: $(awk "BEGIN { print ($ours / $bare <= 1.05) ? \"met\" : \"not met\" }"));" \
        "extra: $((ours - bare)) kB = $(awk "BEGIN { printf \"%.2f\", ($ours - $bare) / $picture }") of the pictures' ${picture} kB;" \
        "over 100 copies after the first four: $((later - settled)) kB (goal: within 1024 kB either way:" \
        "$([ $((later - settled)) -le 1024 ] && [ $((settled - later)) -le 1024 ] && echo met || echo not met))"
}
memory 3840x2160
memory 7680x4320
memory 7680x2160 "$two_4k"
memory 7680x2160 "$two_4k@2"
