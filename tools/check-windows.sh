#!/usr/bin/env bash
# Builds gusharin for 64-bit Windows and plays it under Wine as a user would.
# Installs what is missing (Wine, NSIS, the MinGW-w64 compilers), unpacks Qt
# for Windows from ../shared/windows-qt beside the checkout where an archive
# there fits, or builds it once (tools/windows-qt.sh), then the program, its suites and
# benchmarks, the installer and the portable zip; then on a headless desktop
# (Xvfb, openbox, a 30-pixel top panel, a noise picture on the root window)
# with a private PulseAudio server whose only output is a null sink, and a
# fresh 64-bit Wine prefix:
#
#   - runs the cross-built suites that need no X11 under Wine;
#   - installs the installer silently and plays the installed program,
#     checked from outside with the X tools: the palette, the copy, the bomb,
#     the crayon, a shot heard at the sink and the end button;
#   - runs the benchmarks (start-up, a tool's sound, the copy) and prints
#     their ratios;
#   - uninstalls, as Windows' list of apps would, and finds nothing left.
#
# Each step prints PASS or FAIL. With --shots FOLDER, pictures of the palette
# (enlarged twice; with the bomb down, at 100 % and 200 %), the copy, the
# scorch, the crayon's stroke and the installer's pages are kept there.
#
# With --prebuilt-qt, as CI runs it, Qt for Windows comes from that archive
# only: where there is none that fits, the check fails with the line that
# says how to make one, rather than build Qt for an hour.
#
#   tools/check-windows.sh [--shots FOLDER] [--prebuilt-qt]
#
# Needs root (through sudo otherwise) for the packages.
set -uo pipefail
source=$(realpath "$(dirname "$0")/..")
qt_from=--prebuilt
while [ $# -gt 0 ] && [ "$1" != --inner ]; do
    case "$1" in
        --shots)
            GUSHARIN_SHOTS=$(realpath -m "${2:?--shots takes a folder}")
            mkdir -p "$GUSHARIN_SHOTS"
            export GUSHARIN_SHOTS
            shift 2 ;;
        --prebuilt-qt) qt_from=--prebuilt-only; shift ;;
        *) echo "usage: tools/check-windows.sh [--shots FOLDER] [--prebuilt-qt]" >&2; exit 2 ;;
    esac
done

# Wine names the files of Windows' paths in the locale's characters: in one
# that is not UTF-8 a Japanese name cannot be made.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

passed() { echo "check-windows: PASS: $*"; }
failed() {
    echo "check-windows: FAIL: $*" >&2
    exit 1
}

# ---------------------------------------------------------------------------
# Outside the desktop: build everything, then play on a private desktop.
if [ "${1:-}" != --inner ]; then
    cd "$source" || exit
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    # A failed build shows ninja's failed step with the compiler's words,
    # however much else was still being built as it stopped.
    built() {
        "$@" >"$log" 2>&1 && return
        if grep -q '^FAILED: ' "$log"; then sed -n '/^FAILED: /,$p' "$log" | head -n 80; else tail -n 40 "$log"; fi >&2
        false
    }
    GUSHARIN_WINDOWS_QT=$(tools/windows-qt.sh "$qt_from" "$source/../shared/windows-qt") ||
        failed "Qt for Windows could not be unpacked or built"
    export GUSHARIN_WINDOWS_QT
    passed "Qt for Windows is at $GUSHARIN_WINDOWS_QT"
    built tools/setup.sh windows --windows || failed "the program could not be built for Windows"
    built cmake --build --preset windows --target windows_packages || failed "the installer and the zip could not be made"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
    for package in "gusharin-$version-setup.exe" "gusharin-$version-windows.zip"; do
        [ -s "build/windows/$package" ] || failed "build/windows/$package was not made"
    done
    passed "built the program, its suites and benchmarks, gusharin-$version-setup.exe and gusharin-$version-windows.zip"
    tests/x-session.sh -- tests/pulse-session.sh "$0" --inner "$version"
    exit
fi

# ---------------------------------------------------------------------------
# On the desktop.
build=$source/build/windows
version=$2
work=$(mktemp -d)
# The Wine server's socket too, so that nothing is left in /tmp.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
# shellcheck source=tests/harness/session.sh
. "$source/tests/harness/session.sh"
# shellcheck source=tests/harness/play.sh
. "$source/tests/harness/play.sh"
report=check-windows
# A failed check of the shared ones ends the run as a failed step.
fail() { failed "$*"; }
program_pid=""
cleanup() {
    for pid in $recorder_pid $program_pid; do kill "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

sound=1
[ -z "${GUSHARIN_TEST_NO_PULSE:-}" ] || failed "no sound server here: $GUSHARIN_TEST_NO_PULSE"
# What Wine records is what the null sink plays: the sound benchmark hears
# the program through it.
pactl set-default-source null.monitor
keep() { [ -z "${GUSHARIN_SHOTS:-}" ] || convert "$work/$1.png" "${@:3}" "$GUSHARIN_SHOTS/$2.png"; }

# --- a fresh 64-bit Wine prefix, in a home of its own: no Mono or Gecko
# installer asks, and nothing is added to this machine's menus.
export HOME=$work/home WINEPREFIX=$work/home/.wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
{ wineboot --init >"$work/wineboot.log" 2>&1 && wineserver -w; } || failed "no Wine prefix: $(tail -n 5 "$work/wineboot.log")"
passed "a fresh 64-bit Wine prefix ($(wine --version))"
WINEPATH=$(cat "$build/wine-path")
export WINEPATH
load_buttons wine "$build/button_layout.exe" -platform offscreen
windows_path() { winepath -w "$1" 2>/dev/null; }

# --- the suites that need no X11, as CTest runs them under Wine. Wine 8
# gives a thread no more than the usual priority, the audio engine's feeding
# thread and its own that feeds the sound server too, and the server keeps
# little queued: on a busy machine the stream can run dry now and then, as
# it would not on Windows, and a sound breaks up. Wine says so ("Underflow").
# A suite whose every failure came while Wine said so gets a second run, and
# what failed in the first is said; any other failure, or a second one,
# fails the step.
suites() { (cd "$source" && ctest --preset windows --output-on-failure "$@") >"$work/ctest.log" 2>&1; }
suites_failed() {
    tr -d '\r' <"$work/ctest.log" | grep -E -A1 'FAIL!|Failed|Timeout|Not Run|Exception' >&2
    failed "the cross-built suites under Wine$1: $(grep 'tests passed' "$work/ctest.log")"
}
if suites; then
    passed "the cross-built suites under Wine: all $(sed -n 's/.*tests passed, 0 tests failed out of //p' "$work/ctest.log")"
else
    first=$(tr -d '\r' <"$work/ctest.log" | awk -f "$source/tools/wine-failures.awk")
    out_of=$(sed -n 's/.*tests failed out of //p' "$work/ctest.log")
    if [ -z "$first" ] || cut -f2 <<<"$first" | grep -qx 0; then
        suites_failed ""
    fi
    starved=$(awk -F'\t' '{ printf "%s%s in %s, while Wine said %s that its sound stream ran dry", (NR > 1 ? "; " : ""), $1, $3, ($2 == 1 ? "once" : $2 " times") }' <<<"$first")
    suites -R "^($(cut -f1 <<<"$first" | paste -sd'|'))\$" || suites_failed ", run again where the sound starved the first time ($starved)"
    passed "the cross-built suites under Wine: all $out_of, on a second run where the sound starved the first time: $starved"
fi

# --- the installer, silently, for the current user
wine "$build/gusharin-$version-setup.exe" /S >"$work/setup.log" 2>&1
wineserver -w
installed=$(find "$WINEPREFIX/drive_c/users" -type d -path '*/AppData/Local/Programs/gusharin' | head -n 1)
{ [ -n "$installed" ] && [ -f "$installed/gusharin.exe" ]; } || failed "the installer put nothing in AppData\\Local\\Programs"
(cd "$installed" && find . -type f | sort) >"$work/installed-files"
for needed in gusharin.exe uninstall.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    translations/qtbase_ja.qm sounds/bomb.wav; do
    grep -qx "./$needed" "$work/installed-files" || failed "the installer left out $needed"
done
start_menu=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/ぐしゃりん.lnk' | head -n 1)
[ -n "$start_menu" ] || failed "there is no Start-menu entry ぐしゃりん"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\gusharin'
# Exported as Windows writes it, in UTF-16, which keeps the Japanese name.
wine reg export "$key" "$(windows_path "$work/registry.reg")" /y >/dev/null 2>&1 ||
    failed "no uninstaller is registered under $key"
iconv -f UTF-16 -t UTF-8 "$work/registry.reg" | tr -d '\r' >"$work/registry.txt"
for entry in '"DisplayName"="ぐしゃりん"' "\"DisplayVersion\"=\"$version\"" '"Publisher"="gusharin developers"' \
    '"QuietUninstallString"='; do
    grep -qF "$entry" "$work/registry.txt" || failed "the registered uninstaller lacks $entry"
done
passed "installed silently for the current user: $(wc -l <"$work/installed-files") files in ${installed#"$WINEPREFIX/drive_c/"}, a Start-menu entry, an uninstaller registered with version $version"

# --- the installed program, played and checked from outside
noise_desktop desktop
read -r area_x area_y area_width area_height < <(work_area)
# What a Windows program says goes to the debugger's output, which Wine
# writes to standard error when asked.
(cd "$installed" && WINEDEBUG=-all,+debugstr exec wine ./gusharin.exe) >"$work/stdout" 2>"$work/stderr" &
program_pid=$!
said() { sed -n 's/.*OutputDebugString[AW] "\(.*\)"$/\1/p' "$work/stderr" | sed 's/\\n$//'; }
find_palette
wait_until holds_still "$palette" || failed "the palette did not come to rest"
read -r palette_x palette_y palette_width palette_height < <(geometry "$palette")
[ "$palette_width x $palette_height" = "172 x 63" ] || failed "the palette is $palette_width x $palette_height"
xprop -id "$palette" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || failed "the palette does not stay on top"
# What Wine asks of the window manager for the palette's title bar: a
# border and a title, no window menu, no minimise or maximise box.
motif=$(xprop -id "$palette" _MOTIF_WM_HINTS | sed 's/.*= //')
decorations=$(echo "$motif" | cut -d, -f3)
(((decorations & 0x70) == 0)) || failed "the palette's title bar asks for a menu or boxes: $motif"
read -r left right top bottom < <(frame_extents "$palette")
palette_frame_box
# The palette with its frame, cut out of a shot.
palette_crop() { echo "$((palette_width + left + right))x$((palette_height + top + bottom))+$((palette_x - left))+$((palette_y - top))"; }
shot palette
keep palette palette -crop "$(palette_crop)" +repage -scale 200%
passed "the palette: 172 x 63, captioned $palette_caption, on top, a title bar without menu or boxes"

# Started again while it runs, as the Start-menu entry is used again: the
# later start ends at once with status 0, and the palette stays the only
# one. Wine 8 moves the X focus only to windows that no window manager
# frames, so whether the palette becomes the active window, as Windows lets
# it, is left unseen here.
status=0
(cd "$installed" && exec timeout 60 wine ./gusharin.exe) >"$work/again" 2>&1 || status=$?
[ "$status" = 0 ] || failed "the program started again ended with status $status: $(tr -d '\r' <"$work/again")"
palettes=$(search_windows --name "$(exactly "$palette_caption")" | wc -l)
[ "$palettes" = 1 ] || failed "started again, there are $palettes palettes"
passed "started again while it runs: the later start ends with status 0, and the palette stays the only one"

copy_desktop
surface_covers_work_area
xprop -id "$surface" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || failed "the surface has a taskbar button"
settled_shot copied
keep copied copy -scale 50%
differing=$(differing_outside desktop copied)
[ "$differing" = 0 ] || failed "the copy differs from the desktop in $differing pixels outside the palette"
passed "the copy covers the work area without a taskbar button, under the palette, pixel for pixel like the desktop"

use_tool bomb bomb.wav "800,600 1000,800" mousemove 900 700 click 1
keep shot-bomb scorch -crop 200x200+800+600 +repage -scale 200%
keep shot-bomb palette-bomb-down -crop "$(palette_crop)" +repage -scale 400%
passed "the bomb: its scorch where it fell ($inside pixels) and nowhere else; heard at the sink (RMS $level)"
use_tool crayon silence "150,650 400,810" mousemove 200 700 mousedown 1 mousemove 260 730 mousemove 350 760 mouseup 1
keep shot-crayon crayon -crop 250x160+150+650 +repage -scale 200%
passed "the crayon: its stroke where it was drawn ($inside pixels) and nowhere else, silent"
use_tool gun gun.wav "1600,600 1800,850" mousemove 1650 650 mousedown 1 mousemove 1700 700 sleep 0.1 mousemove 1750 800 mouseup 1
passed "the machine gun: its holes where it fired; a shot heard at the sink (RMS $level)"

# The sink taken away, and a new one in its place: the next sound is heard
# on the new sink.
sink_module=$(pactl list short modules | awk '$2 == "module-null-sink" { print $1 }')
pactl unload-module "$sink_module" || failed "the null sink could not be taken away"
sink_gone() { ! pactl list short sinks | grep -q null; }
wait_until sink_gone || failed "the null sink stayed"
{ pactl load-module module-null-sink sink_name=null >/dev/null && pactl set-default-sink null &&
    pactl set-default-source null.monitor; } || failed "no new null sink"
use_tool bomb bomb.wav "1100,300 1300,500" mousemove 1200 400 click 1
# Wine 8 moves its streams to the new sink by itself, and tells the program
# nothing of it; Windows tells of a lost device, and the program says so
# once; that is left unseen here.
losses=$(said | grep -c 'gusharin: the sound output has stopped' || true)
[ "$losses" -le 1 ] || failed "the lost sink was said $losses times: $(said)"
passed "the sink taken away and another put in its place: the next bomb is heard on the new sink (RMS $level); the loss was said $losses times"

end_program
others=$(said | grep -v 'gusharin: the sound output has stopped' || true)
[ -z "$others" ] || failed "the program said: $others"
passed "the end button ends the program with status 0, and it had nothing else to say"

# --- at 200 %, as Windows sets a display's scale: the palette keeps its
# size as the user sees it, and the copy holds the screen's own pixels.
{ wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 &&
    wineserver -w; } || failed "the scale could not be set"
(cd "$installed" && exec wine ./gusharin.exe) >"$work/stdout" 2>"$work/stderr-scaled" &
program_pid=$!
palette_scale=2
find_palette
wait_until holds_still "$palette" || failed "at 200 % the palette did not come to rest"
read -r palette_x palette_y palette_width palette_height < <(geometry "$palette")
[ "$palette_width x $palette_height" = "344 x 126" ] || failed "at 200 % the palette is $palette_width x $palette_height"
read -r left right top bottom < <(frame_extents "$palette")
palette_frame_box
shot palette-scaled
keep palette-scaled palette-at-200 -crop "$(palette_crop)" +repage
# Three copies where the system put the palette, then three where the user
# moved it: each comes back in the same place, in device pixels.
copy_scaled() {
    report="check-windows: at 200 %" copy_desktop
    wait_until test "$(geometry "$palette")" = "$palette_x $palette_y $palette_width $palette_height" ||
        failed "at 200 % the copy moved the palette from $palette_x,$palette_y to $(geometry "$palette")"
}
copy_scaled
[ "$(geometry "$surface")" = "$area_x $area_y $area_width $area_height" ] ||
    failed "at 200 % the surface is at $(geometry "$surface")"
settled_shot copied-scaled
differing=$(differing_outside desktop copied-scaled)
[ "$differing" = 0 ] || failed "at 200 % the copy differs from the desktop in $differing pixels outside the palette"
copy_scaled
copy_scaled
placed="$palette_x,$palette_y"
moved_from() { [ "$(geometry "$palette" | cut -d' ' -f1,2)" != "$1" ]; }
xdotool windowmove "$palette" 800 700
wait_until moved_from "$palette_x $palette_y" || failed "at 200 % the palette could not be moved"
wait_until holds_still "$palette" || failed "at 200 % the moved palette did not come to rest"
read -r palette_x palette_y palette_width palette_height < <(geometry "$palette")
for _ in 1 2 3; do copy_scaled; done
settled_shot moved-scaled
keep moved-scaled copies-at-200 -scale 50%
if [ -n "${GUSHARIN_SHOTS:-}" ]; then
    press bomb
    settled_shot palette-scaled-down
    keep palette-scaled-down palette-at-200-bomb-down -crop "$(palette_crop)" +repage -scale 200%
fi
report="check-windows: at 200 %" end_program
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
wineserver -w
passed "at 200 %: the palette is 344 x 126 device pixels and stays where it was over three copies, at $placed and moved to $palette_x,$palette_y; the copy is the desktop pixel for pixel"

# --- the benchmarks, each against its floor in the same run. The start-up
# benchmark and its minimal window run from the unpacked zip, where both
# load the same DLLs from beside them, and the palette it waits for shows
# that the zip runs from any folder.
portable=$work/portable
mkdir -p "$portable"
(cd "$portable" && cmake -E tar xf "$build/gusharin-$version-windows.zip") || failed "the zip could not be unpacked"
portable=$portable/gusharin-$version
cp "$build/startup_bench.exe" "$portable/" || failed "the zip holds no folder gusharin-$version"
(cd "$portable" && wine ./startup_bench.exe gusharin.exe 2>/dev/null) | tr -d '\r' ||
    failed "the start-up benchmark did not run from the unpacked zip"
wine "$build/sound_bench.exe" 2>/dev/null | tr -d '\r' || failed "the sound benchmark did not run"
wine "$build/copy_bench.exe" time 2>/dev/null | tr -d '\r' || failed "the copy benchmark did not run"
wineserver -w
passed "the benchmarks ran"

# --- the uninstaller, as Windows' list of installed apps starts it
uninstall=$(sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p' "$work/registry.txt" | sed 's/\\"/"/g; s/\\\\/\\/g')
[ -n "$uninstall" ] || failed "no quiet uninstall command is registered"
eval "wine $uninstall" >"$work/uninstall.log" 2>&1
wineserver -w
[ ! -e "$installed" ] || failed "the uninstaller left $(cd "$installed" && find . | sed 1d | head -n 5 | paste -sd ' ')"
[ ! -e "$start_menu" ] || failed "the uninstaller left the Start-menu entry"
! wine reg query "$key" >/dev/null 2>&1 || failed "the uninstaller left $key"
passed "uninstalled: none of its files, its Start-menu entry nor its registry key is left"

# --- the installer's pages, for the eye
if [ -n "${GUSHARIN_SHOTS:-}" ]; then
    # Windows shows the characters that its dialog font lacks in the fonts it
    # links to it, a Japanese one among them; Wine links none, and the pages
    # would show the Japanese name as boxes. Linked when the prefix is made,
    # the link is gone by now: it is made here, just before the pages.
    { wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
        /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1 && wineserver -w; } ||
        failed "the dialog font could not be linked to a Japanese one"
    wine "$build/gusharin-$version-setup.exe" >"$work/setup-pages.log" 2>&1 &
    setup_pid=$!
    # The choice of user, the folder, then the end once it has installed.
    for page in 1 2 3; do
        window=$(wait_for_window --onlyvisible --name 'ぐしゃりん')
        wait_until holds_still "$window" || failed "the installer's page $page did not come to rest"
        settled_shot "installer-$page"
        read -r x y w h < <(geometry "$window")
        keep "installer-$page" "installer-$page" -crop "${w}x${h}+${x}+${y}" +repage
        [ "$page" = 3 ] || xdotool windowactivate --sync "$window" key Return
    done
    wineserver -k
    wait "$setup_pid" 2>/dev/null || true
    passed "the installer's pages are kept in $GUSHARIN_SHOTS"
fi
