#!/usr/bin/env bash
# Plays the program on the desktops a user may have: a table of window
# managers, each on a private headless X server with a dock panel that
# reserves a strip of the screen. Each row starts the program, copies the
# desktop three times, moves the palette by its title bar and copies again,
# clicks the surface, draws with the crayon, opens the
# width dialog and ends with the end button, and checks from outside: the
# palette stays where it was and above the surface, the copy is the desktop
# pixel for pixel, the surface is no task, the title bars offer no box that
# the palette does not have, and the program has nothing to say.
#
#   window-managers.sh BUILD_FOLDER SOURCE_FOLDER [ROW...]
#
# With GUSHARIN_SHOTS=FOLDER, each row keeps there the palette and the width
# dialog with their title bars, enlarged.
set -euo pipefail
inner=""
if [ "${1:-}" = --inner ]; then inner=1; shift; fi
build=$(realpath "$1")
source=$(realpath "$2")
shift 2

# window manager | panel | where the panel is | what the window manager still
# offers the palette of minimise, maximise and close, whatever it is asked:
# its own close ends the program, and openbox draws every box it offers.
rows=(
    "openbox   dock          top    minimise,close"
    "xfwm4     xfce4-panel   bottom close"
    "fluxbox   dock          left   -"
    "metacity  dock          top    -"
    "none      dock          top    -"
)

if [ -z "$inner" ]; then
    wanted=("$@")
    failed=()
    for row in "${rows[@]}"; do
        read -r wm _ <<<"$row"
        if [ ${#wanted[@]} -gt 0 ] && [[ " ${wanted[*]} " != *" $wm "* ]]; then continue; fi
        # Each row has a home and a session bus of its own: window managers
        # and panels write their settings, some through a service that the
        # bus starts.
        home=$(mktemp -d)
        # shellcheck disable=SC2086 # the row's fields
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
            dbus-run-session -- "$0" --inner "$build" "$source" $row || failed+=("$wm")
        rm -rf "$home"
    done
    [ ${#failed[@]} -eq 0 ] || { echo "window-managers: FAILED under: ${failed[*]}" >&2; exit 1; }
    echo "window-managers: every row passed"
    exit 0
fi

wm=$1 panel=$2 side=$3 offered=$4
work=$(mktemp -d)
# shellcheck source=tests/harness/session.sh
. "$source/tests/harness/session.sh"
# shellcheck source=tests/harness/play.sh
. "$source/tests/harness/play.sh"
trap 'stop_started; rm -rf "$work"' EXIT
report="window-managers: $wm"
QT_QPA_PLATFORM=offscreen load_buttons "$build/tests/button_layout"

# --- the desktop: the window manager, and a dock of our own or, started
# once its window manager runs, xfce4-panel
dock=none
[ "$panel" != dock ] || dock=$side
start_x_desktop 1280x800 "$wm" "$dock" "$work" || fail "the desktop did not start"
width=$screen_width height=$screen_height

# xfce4-panel is a panel of its own, started once its window manager runs.
if [ "$panel" = xfce4-panel ]; then
    position=$([ "$side" = bottom ] && echo 'p=10;x=0;y=0' || echo 'p=6;x=0;y=0')
    mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="$position"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
  </property>
</channel>
EOF
    xfce4-panel >"$work/panel.log" 2>&1 &
    pids+=($!)
    wait_until strip_reserved "$side" || fail "the panel reserved no strip: $(xprop -root _NET_WORKAREA)"
fi
step "the $panel panel reserves its strip at the $side"

# --- the desktop: every pixel differs from its neighbours
noise_desktop desktop

# --- what is asked of the windows, from outside
# The window that holds this one directly under the root: the frame, if the
# window manager gives it one.
outermost() {
    local window=$1 parent
    while parent=$(xwininfo -id "$window" -tree | awk '/Parent window id:/ { print $4 }') &&
        [ "$parent" != "$root_id" ]; do
        window=$parent
    done
    printf '%d\n' "$window"
}
root_id=$(xwininfo -root | awk '/Window id:/ { print $4 }')
# The root's children from the top of the stack down.
stack_from_top() { xwininfo -root -children | awk '/^     0x/ { print $1 }' | while read -r w; do printf '%d\n' "$w"; done; }
above() {
    local upper lower
    upper=$(outermost "$1")
    lower=$(outermost "$2")
    stack_from_top | awk -v upper="$upper" -v lower="$lower" '$1 == upper { exit 0 } $1 == lower { exit 1 }'
}

"$build/gusharin" 2>"$work/stderr" &
program_pid=$!
pids+=("$program_pid")
find_palette
wait_until holds_still "$palette" || fail "the palette did not come to rest"
read -r palette_x palette_y palette_width _ < <(geometry "$palette")
step "the palette is at $palette_x,$palette_y"
palette_at() { [ "$(geometry "$palette" | cut -d' ' -f1-2)" = "$palette_x $palette_y" ]; }

# --- three copies: the palette comes back where it was, above the surface
for copy in 1 2 3; do
    report="window-managers: $wm: copy $copy" copy_desktop
    wait_until palette_at || fail "copy $copy: the palette moved from $palette_x,$palette_y to $(geometry "$palette")"
    wait_until above "$palette" "$surface" || fail "copy $copy: the surface lies over the palette"
done
step "after three copies the palette is still at $palette_x,$palette_y and above the surface"

# --- moved by the window manager itself, by its title bar, then copied again:
# the program hears of the move only from the X server
if [ "$wm" != none ]; then
    read -r _ _ title _ < <(frame_extents "$palette")
    grab_x=$((palette_x + palette_width / 2)) grab_y=$((palette_y - title / 2))
    moved() { ! palette_at; }
    # Dragged as a user drags, and again as a user would where the window
    # manager let the first drag go by (openbox did once, on a machine busy
    # with three other desktops).
    for _ in 1 2 3; do
        xdotool mousemove "$grab_x" "$grab_y" mousedown 1 mousemove $((grab_x + 10)) $((grab_y + 10)) \
            sleep 0.1 mousemove $((grab_x + 150)) $((grab_y + 90)) sleep 0.1 mouseup 1
        if wait_until moved; then break; fi
    done
    moved || fail "the window manager did not move the palette by its title bar"
    wait_until holds_still "$palette" || fail "the moved palette did not come to rest"
    read -r palette_x palette_y _ < <(geometry "$palette")
    report="window-managers: $wm: the moved palette" copy_desktop
    wait_until palette_at || fail "the palette moved by the window manager to $palette_x,$palette_y came back at $(geometry "$palette")"
    wait_until above "$palette" "$surface" || fail "after the move the surface lies over the palette"
    step "moved by the window manager to $palette_x,$palette_y, the palette comes back there after a copy"
fi

# With GUSHARIN_SHOTS naming a folder, a window with its frame is kept there,
# enlarged four times, to be looked at.
keep_shot() {
    [ -n "${GUSHARIN_SHOTS:-}" ] || return 0
    local x y w h
    read -r x y w h < <(geometry "$(outermost "$2")")
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -scale 400% "$GUSHARIN_SHOTS/$wm-$1.png"
}
keep_shot palette "$palette"

palette_frame_box
read -r area_x area_y area_width area_height < <(geometry "$surface")
settled_shot copied
# Within the surface, the palette with its frame left out: outside it, the
# window manager and the panel draw.
for name in desktop copied; do
    convert "$work/$name.png" -fill black -draw "rectangle $palette_frame" "$work/$name-but-palette.png"
done
differing=$(differing_inside desktop-but-palette copied-but-palette \
    "$area_x,$area_y $((area_x + area_width - 1)),$((area_y + area_height - 1))")
[ "$differing" = 0 ] || fail "the copy differs from the desktop in $differing pixels"
step "the copy over ${area_width}x${area_height}+${area_x}+${area_y} is the desktop pixel for pixel"

states=$(xprop -id "$surface" _NET_WM_STATE)
[[ $states == *_NET_WM_STATE_SKIP_TASKBAR* && $states == *_NET_WM_STATE_SKIP_PAGER* ]] ||
    fail "the surface is a task: $states"
step "the surface is left out of taskbars and pagers"

# --- the surface clicked, then the crayon
xdotool mousemove $((area_x + 200)) $((area_y + 200)) click 1
press crayon
xdotool mousemove $((area_x + 100)) $((area_y + 300)) mousedown 1 mousemove $((area_x + 200)) $((area_y + 350)) mouseup 1
drawn() {
    import -window root "$work/drawn.png"
    convert "$work/drawn.png" -crop "120x70+$((area_x + 90))+$((area_y + 290))" +repage "$work/c.png"
    convert "$work/desktop.png" -crop "120x70+$((area_x + 90))+$((area_y + 290))" +repage "$work/d.png"
    [ "$(pixels_differing "$work/c.png" "$work/d.png")" -gt 100 ]
}
wait_until drawn || fail "the crayon drew nothing"
# The crayon's stroke came after the click: whatever the window manager did
# of the click is done.
above "$palette" "$surface" || fail "a click on the surface or the crayon's stroke brought it over the palette"
step "a click on the surface leaves the palette on top; the crayon draws"

# --- the boxes on the palette's title bar
# The window manager's own account of what it offers, where it gives one.
actions_offered() {
    local allowed names=() action
    allowed=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null) || true
    [[ $allowed == *_NET_WM_ACTION_* ]] || { echo "unknown"; return; }
    for action in MINIMIZE:minimise MAXIMIZE:maximise CLOSE:close; do
        [[ $allowed == *"_NET_WM_ACTION_${action%:*}"[,]* || $allowed == *"_NET_WM_ACTION_${action%:*}" ]] &&
            names+=("${action#*:}")
    done
    local IFS=,
    echo "${names[*]:--}"
}
actions=$(actions_offered "$palette")
if [ "$actions" != unknown ]; then
    [ "$actions" = "$offered" ] || fail "the palette is offered $actions, not $offered"
    step "the window manager offers the palette ${offered/#-/none} of minimise, maximise and close"
fi
motif=$(xprop -id "$palette" _MOTIF_WM_HINTS | sed 's/.*= //')
[ "$motif" = "0x3, 0x4, 0xa, 0x0, 0x0" ] || fail "the palette asks for boxes: $motif"
# Where the window manager still offers a minimise box, the palette comes
# back from it at once: under a surface over the desktop it could not be
# found again. The window manager writes WM_STATE as it iconifies a window
# and again as the program maps it back, which may be over before a look
# at the window would see it: a spy started before the minimise sees each
# write. Without a window manager nothing minimises.
minimise() {
    local name=$1 window=$2 log=$work/states.$2 spy
    [ "$wm" != none ] || return 0
    xprop -spy -id "$window" WM_STATE >"$log" 2>&1 &
    spy=$!
    pids+=("$spy")
    # Its first account, the state before the minimise, comes once it
    # listens for the next.
    seen() { [ "$(grep -c 'window state:' "$log")" -gt "$1" ]; }
    wait_until seen 0 || fail "xprop told nothing of the $name: $(cat "$log")"
    xdotool windowminimize "$window"
    wait_until seen 1 || fail "the window manager did not act on the minimise of the $name"
    kill "$spy"
    wait "$spy" 2>/dev/null || true
}
shown_again() {
    mapped "$1" && { [ "$wm" = none ] || xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; }
}
minimise palette "$palette"
wait_until shown_again "$palette" || fail "the palette stayed minimised"
wait_until palette_at || fail "the palette came back from minimising at $(geometry "$palette")"
step "a minimised palette comes back where it was"

# --- the width dialog: centred with its frame, and without boxes but close
pick_from_menu crayon 2
dialog=$(wait_until find_window --onlyvisible --name '^ぺんのふとさ$') || fail "the width dialog did not open"
wait_until holds_still "$dialog" || fail "the width dialog did not come to rest"
read -r dx dy dw dh < <(geometry "$dialog")
read -r dl dr dt db < <(frame_extents "$dialog")
centre_x=$(((dx - dl + dx + dw + dr) / 2)) centre_y=$(((dy - dt + dy + dh + db) / 2))
centred() { [ "${1#-}" -ge $(($2 / 2 - 1)) ] && [ "$1" -le $(($2 / 2 + 1)) ]; }
{ centred "$centre_x" "$width" && centred "$centre_y" "$height"; } ||
    fail "the width dialog's frame is centred at $centre_x,$centre_y (client $dx,$dy ${dw}x$dh, frame $dl $dr $dt $db)"
keep_shot width-dialog "$dialog"
# The program maps its windows and nothing else: a child widget that Qt has
# made a native window of its own shows here, mapped over its window.
strays() { search_windows --onlyvisible --pid "$program_pid" | grep -vx -e "$palette" -e "$surface" "$@" | paste -sd ' '; }
left=$(strays -e "$dialog") || true
[ -z "$left" ] || fail "with the width dialog open, the program maps windows of its own besides the palette, the surface and the dialog: $left"
# The dialog keeps its close box, and nothing else.
dialog_offered=$([[ $offered == *minimise* ]] && echo minimise,close || echo close)
dialog_actions=$(actions_offered "$dialog")
[ "$dialog_actions" = unknown ] || [ "$dialog_actions" = "$dialog_offered" ] ||
    fail "the width dialog is offered $dialog_actions, not $dialog_offered"
[ "$(xprop -id "$dialog" _MOTIF_WM_HINTS | sed 's/.*= //')" = "0x3, 0x24, 0xa, 0x0, 0x0" ] ||
    fail "the width dialog asks for boxes: $(xprop -id "$dialog" _MOTIF_WM_HINTS)"
minimise "width dialog" "$dialog"
wait_until shown_again "$dialog" || fail "the width dialog stayed minimised"
# Escape closes the dialog once it has the focus, which the window manager
# gives a window it has just restored in its own time (metacity, on a busy
# machine, after the key had gone elsewhere): asked again until it has.
escape_dialog() {
    xdotool windowactivate "$dialog" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 50); do
        no_window --onlyvisible --name '^ぺんのふとさ$' && return 0
        sleep 0.02
    done
    return 1
}
escaped=""
for _ in $(seq 10); do escape_dialog && { escaped=1; break; }; done
[ -n "$escaped" ] || fail "the width dialog stayed"
left=$(strays) || true
[ -z "$left" ] || fail "after the width dialog, the program maps windows of its own besides the palette and the surface: $left"
step "the width dialog's frame is centred on the screen at $centre_x,$centre_y; the program maps no other window"

# --- started again while another program has the focus, clicked into last,
# as the terminal or the launcher it is started from: the later start ends
# at once with nothing to say, and the palette that runs is shown and active,
# under window managers that keep a program from taking the focus with an
# older act of the user's too. Without a window manager the focus itself is
# asked and looked at.
xlogo -name otherprogram >/dev/null 2>&1 &
other_pid=$!
pids+=("$other_pid")
other=$(wait_until find_window --onlyvisible --classname otherprogram) || fail "the other program did not appear"
if [ "$wm" = none ]; then
    focus() { xdotool windowfocus --sync "$1"; }
    focused() { [ "$(xdotool getwindowfocus)" = "$1" ]; }
else
    focus() { xdotool mousemove --window "$1" 20 20 click 1 && { focused "$1" || xdotool windowactivate --sync "$1"; }; }
    focused() { [ "$(xdotool getactivewindow)" = "$1" ]; }
fi
other_focused() { focus "$other" && focused "$other"; }
wait_until other_focused || fail "the other program did not take the focus"
status=0
timeout 20 "$build/gusharin" >"$work/again" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the program started again ended with status $status: $(cat "$work/again")"
[ ! -s "$work/again" ] || fail "the program started again said: $(cat "$work/again")"
wait_until focused "$palette" || fail "the palette did not come forward: $(xdotool getactivewindow 2>/dev/null) is active"
mapped "$palette" || fail "the palette that came forward is not shown"
palettes=$(search_windows --name "^($(exactly "$palette_caption")|$(exactly "$playing_caption"))\$" | wc -l)
[ "$palettes" = 1 ] || fail "started again, there are $palettes palettes"
kill "$other_pid"
wait "$other_pid" 2>/dev/null || true
step "started again, the program ends at once with nothing to say, and the palette comes forward"

# --- the end
end_program
# Without a sound server the program says so; nothing else may be said.
messages=$(grep -v '^gusharin: there is no sound output' "$work/stderr" || true)
[ -z "$messages" ] || fail "the program said: $messages"
step "the end button ends the program with status 0, and it had nothing to say"
