#!/usr/bin/env bash
# Plays a whole session with the installed program as a user would: on a
# private desktop (Xvfb, openbox, a 30-pixel top panel) with a private sound
# server, it starts the program, copies the desktop, uses every tool, opens
# every menu and dialog, copies again and ends. Each step is checked from
# outside the program: the screen, the window properties, the X server's
# cursor and the sound that reaches the sink. The program runs under strace,
# and the trace shows every file it writes and every socket it connects.
#
#   end-to-end.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
inner=""
if [ "${1:-}" = --inner ]; then inner=1; shift; fi
build=$(realpath "$1")
source=$(realpath "$2")

if [ -z "$inner" ]; then
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
    "$source/tests/x-session.sh" -- "$source/tests/pulse-session.sh" "$source/tests/end-to-end.sh" --inner "$build" "$source" "$root"
    exit
fi

root=$3
work=$root/work
mkdir -p "$work" "$root/home"
# A home of its own, so that whatever the program keeps there can be listed.
export HOME=$root/home
unset XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME
cursor_is=$build/tests/x_cursor_is
# shellcheck source=tests/harness/session.sh
. "$source/tests/harness/session.sh"
# shellcheck source=tests/harness/play.sh
. "$source/tests/harness/play.sh"
report=end-to-end
QT_QPA_PLATFORM=offscreen load_buttons "$build/tests/button_layout"

# --- the desktop: a picture where every pixel differs from its neighbours, so
# that a copy that is off by one pixel shows.
noise_desktop desktop

# --- start
program_pid=""
cleanup() {
    # A tracer that is killed lets its program go on: the program goes first.
    # shellcheck disable=SC2046 # one id a word
    [ -n "$program_pid" ] && { kill $(cat /proc/"$program_pid"/task/*/children 2>/dev/null) 2>/dev/null || true; }
    for pid in $recorder_pid $program_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

sound=1
if [ -n "${GUSHARIN_TEST_NO_PULSE:-}" ]; then
    sound=0
    step "no sound server here ($GUSHARIN_TEST_NO_PULSE): the sound checks are left out"
fi

tracer=()
if strace -f -qq -o /dev/null true 2>/dev/null; then
    # A file for each thread: in a shared one, a call that another thread's
    # call interrupts is split in two lines, and its result is not on the first.
    # shellcheck disable=SC2054 # the commas are strace's
    tracer=(strace -f -ff -qq -o "$work/trace" -e trace=%file,%network,memfd_create,shmget)
    # LeakSanitizer cannot work under a tracer; the other suites look for leaks.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
else
    step "strace cannot trace here: the privacy checks are left out"
fi
# In the C locale of a fresh system, where no language is set; the checks
# read the windows in UTF-8. Without a session bus: where dbus-x11 is
# installed, Qt's accessibility would otherwise start one of its own for the
# test's display and talk to it, which says nothing of the program.
DBUS_SESSION_BUS_ADDRESS=disabled: LC_ALL=C LANG='' "${tracer[@]}" "$root/usr/bin/gusharin" 2>"$work/stderr" &
program_pid=$!

find_palette
step "the palette is shown"
# The legacy title, for programs that do not read _NET_WM_NAME, in the
# encoding meant for text outside Latin-1.
legacy_title=$(xprop -id "$palette" WM_NAME)
[ "$legacy_title" = "WM_NAME(COMPOUND_TEXT) = \"$palette_caption\"" ] || fail "the legacy title reads $legacy_title"

has_state() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }

read -r _ _ palette_width palette_height < <(geometry "$palette")
[ "$palette_width x $palette_height" = "172 x 63" ] || fail "the palette is $palette_width x $palette_height"
has_state "$palette" _NET_WM_STATE_ABOVE || fail "the palette does not stay on top"
palette_frame_box

# --- the copy
copy_desktop
step "both windows are gone during the copy"
surface_covers_work_area
[ "$(xprop -id "$surface" _NET_FRAME_EXTENTS | sed 's/.*= //')" = "0, 0, 0, 0" ] || fail "the surface has a frame"
settled_shot copied
[ "$(differing_outside desktop copied)" = 0 ] || fail "the copy differs from the desktop in $(differing_outside desktop copied) pixels"
step "the copy covers the work area frameless, under the palette, pixel for pixel like the desktop"

# --- each tool: its cursor over the surface, what it draws and where, its sound
# tool: cursor name, hot spot x y
declare -A cursor_of=([crayon]="PENCIL 3 3" [knife]="KNIFE 0 0" [bomb]="BOMB 16 20" [hammer]="HAMMER 20 12"
    [gun]="GUN 31 13" [gas]="POISON 0 0")
tool_pressed() {
    local cursor hot_x hot_y
    read -r cursor hot_x hot_y <<<"${cursor_of[$1]}"
    xdotool mousemove 960 500
    wait_until "$cursor_is" "$source/assets/cursors/$cursor.xpm" "$hot_x" "$hot_y" 2>/dev/null ||
        fail "$1: the surface does not show the $cursor cursor: $("$cursor_is" "$source/assets/cursors/$cursor.xpm" "$hot_x" "$hot_y" 2>&1)"
}
tool() {
    use_tool "$@"
    step "$1: its cursor, $inside pixels changed where it was used and none elsewhere, ${level:-no sound checked}"
}
tool crayon silence "150,650 400,810" mousemove 200 700 mousedown 1 mousemove 260 730 mousemove 350 760 mouseup 1
tool knife knife.wav "420,570 730,880" mousemove 500 650 mousedown 1 mousemove 650 800 mouseup 1
tool bomb bomb.wav "750,550 1050,850" mousemove 900 700 click 1
tool hammer crash.wav "1100,500 1500,900" mousemove 1300 700 click 1
tool gun gun.wav "1600,600 1800,850" mousemove 1650 650 mousedown 1 mousemove 1700 700 sleep 0.1 mousemove 1750 800 mouseup 1
read -r area_x area_y area_width area_height < <(work_area)
tool gas poison.wav "$area_x,$area_y $((area_x + area_width - 1)),$((area_y + area_height - 1))" mousemove 1000 400 click 1

# --- the menus and dialogs: each opens where it must and goes again
# Qt's colour dialog speaks Japanese like the palette, here in the C locale.
pick_from_menu crayon 1
wait_for_window --onlyvisible --name '^色を選択$' >/dev/null
xdotool key Escape
wait_until no_window --onlyvisible --name '^色を選択$' || fail "the colour dialog stayed open"
step "the crayon's menu opens the colour dialog, in Japanese, and Escape closes it"

pick_from_menu crayon 2
dialog=$(wait_for_window --onlyvisible --name '^ぺんのふとさ$')
# The keys reach whatever has the focus: OK first, then キャンセル, then the slider.
xdotool windowactivate --sync "$dialog" key Tab Tab End Return
wait_until no_window --onlyvisible --name '^ぺんのふとさ$' || fail "the width dialog stayed open"
press crayon
xdotool mousemove 200 950 mousedown 1 mousemove 300 950 mousemove 400 950 mouseup 1
settled_shot wide
press crayon
wide=$(differing_inside shot-gas wide "300,920 300,980")
[ "$wide" -ge 18 ] || fail "after choosing the widest crayon, a stroke is $wide pixels wide"
step "the crayon's menu opens the width dialog; the widest crayon then draws $wide pixels wide"

pick_from_menu gas 1
wait_for_window --onlyvisible --name '^色を選択$' >/dev/null
xdotool key Escape
wait_until no_window --onlyvisible --name '^色を選択$' || fail "the colour dialog stayed open"
step "the gas's menu opens the colour dialog, and Escape closes it"

# --- a fresh copy wipes out all the damage
copy_desktop
settled_shot again
[ "$(differing_outside desktop again)" = 0 ] || fail "the second copy differs from the desktop in $(differing_outside desktop again) pixels"
step "a fresh copy shows the untouched desktop again"

# --- the end
end_program
[ -z "$(program_windows)" ] || fail "windows are left after the end: $(program_windows)"
# Without a sound server the program says so; otherwise it has nothing to say.
[ "$sound" = 0 ] || ! grep -q . "$work/stderr" || fail "the program said something"
step "the end command ends the program with status 0 and leaves no window"

# --- privacy: the screen copy stays in memory. Every file the program wrote
# or made, and every socket it connected, must be one of these: the sound
# server's client settings and its local socket, the display's local socket,
# the C library's local name service, and the lock and the socket in the
# runtime folder by which a later start finds the program, which hold nothing.
if [ ${#tracer[@]} -gt 0 ]; then
    calls() { cat "$work"/trace.* | grep -E "^($1)\(" | grep -vE '= -1 [A-Z]'; }
    written=$(calls 'open|openat|creat|mkdir|rename|link|symlink|mknod' |
        grep -E '^(creat|mkdir|rename|link|symlink|mknod)|O_WRONLY|O_RDWR|O_CREAT' |
        sed -E 's/^[a-z]+\((AT_FDCWD, )?"([^"]*)".*/\2/' | sort -u)
    connected=$(calls 'connect|bind|sendto|sendmsg' | grep -oE 'sa_family=AF_[A-Z0-9]+(, sun_path=@?"[^"]*")?' | sort -u)
    runtime=${XDG_RUNTIME_DIR:-/nonexistent}
    allowed_files="^(/dev/null|$HOME/\.config(/pulse(/.*)?)?|$runtime/pulse(/.*)?|/tmp/pulse-[A-Za-z0-9]+|$runtime/gusharin(/[0-9a-f]{16}\.lock)?)\$"
    allowed_sockets='^sa_family=AF_UNIX, sun_path=@?"(/tmp/\.X11-unix/X[0-9]+|/tmp/pulse-[A-Za-z0-9]+/native|/var/run/pulse/native|'"$runtime"'/pulse/native|/var/run/nscd/socket|'"$runtime"'/gusharin/[0-9a-f]{16}\.socket)"$'
    echo "$written" | sed '/^$/d; s/^/  written or made: /'
    echo "$connected" | sed '/^$/d; s/^/  connected: /'
    calls 'memfd_create|shmget' | sed -E 's/\(.*//' | sort | uniq -c | sed 's/^ */  shared memory: /'
    unexpected=$(echo "$written" | grep -vE "$allowed_files" | sed '/^$/d' || true)
    [ -z "$unexpected" ] ||
        fail "the program wrote: $unexpected; in the calls: $(calls '[a-z]+' | grep -F "\"$unexpected\"")"
    unexpected=$(echo "$connected" | grep -vE "$allowed_sockets" | sed '/^$/d' || true)
    [ -z "$unexpected" ] || fail "the program connected to: $unexpected"
    step "the program wrote no file that could hold the copy and connected only to local sockets"
fi
