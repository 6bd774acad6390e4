#!/usr/bin/python3
"""Reads the real program through AT-SPI, as a screen reader does, and drives
it with the keyboard through the X server.

Runs on the headless X desktop of x-session.sh, with a home and a session
bus of its own (dbus-run-session), which starts the accessibility bus on
demand. The screen reader's switch is set on that bus, as a screen reader
sets it, before the program starts, so that Qt's bridge is on; the bus keeps
the switch in the user's settings, which are then the check's own and go
with it. Checked: every button's name,
role, state and actions; after a copy the palette is the active window, and
stays so after a click on the surface; the keys 1 to 6 check the right tool
in the accessible tree (with the event a screen reader hears) and set its
cursor on the surface, and pressed again put it up; Tab moves the focus and
Space presses; Shift+F10 on the crayon opens its menu; the end button's
action ends the program.

usage: screen_reader.py PROGRAM X_CURSOR_IS CURSOR_FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

PROGRAM, CURSOR_IS, CURSORS = sys.argv[1:4]

FIRST_CAPTION = "ぐしゃりん！Ver1.21"
PLAY_CAPTION = "めにゅー (あそべます)"
COPY = "ですくとっぷこぴー"
END = "おわり"
# The tools in the panel's order, which is the order of their keys: name,
# cursor and the cursor's hot spot.
TOOLS = [
    ("くれよん（みぎぼたんあり）", "PENCIL", (3, 3)),
    ("ばくだん", "BOMB", (16, 20)),
    ("どくがす(みぎぼたんあり)", "POISON", (0, 0)),
    ("ないふ", "KNIFE", (0, 0)),
    ("はんまー", "HAMMER", (20, 12)),
    ("ましんがん", "GUN", (31, 13)),
]
WITH_MENU = {TOOLS[0][0], TOOLS[2][0]}


def say(message):
    print(f"screen-reader: {message}", file=sys.stderr, flush=True)


def fail(message):
    say(f"FAIL: {message}")
    sys.exit(1)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, check, timeout=15.0):
    deadline = time.monotonic() + timeout
    while True:
        pump()
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(f"{what} (after {timeout:.0f} s)")
        time.sleep(0.05)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def states(accessible):
    accessible.clear_cache()
    return accessible.getState()


def has(accessible, state):
    return states(accessible).contains(state)


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def program_in_tree(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def window(application, name):
    application.clear_cache()
    for child in application:
        if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name == name:
            return child
    return None


# Newer AT-SPI names the push button's role "button"; a bridge may also tell
# a button that toggles as a toggle button.
BUTTON_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)


def buttons(palette):
    palette.clear_cache()
    return {child.name: child for child in descendants(palette) if child.getRole() in BUTTON_ROLES}


def actions(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(accessible, name):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    fail(f"{accessible.name} offers no action {name}")


def cursor_shown(cursor, hot_spot):
    return subprocess.run([CURSOR_IS, os.path.join(CURSORS, f"{cursor}.xpm"), str(hot_spot[0]), str(hot_spot[1])],
                          stderr=subprocess.DEVNULL).returncode == 0


def active_window_name():
    found = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True)
    return found.stdout.strip()


heard = []


def hear(event):
    heard.append((event.type, event.source.name if event.source else None,
                  event.source.getRole() if event.source else None, event.detail1))


def own_bus(home):
    """A session bus that starts the accessibility bus (and the settings store
    it keeps the screen reader's switch in) on demand, and nothing else: the
    desktop portal, which a newer Qt asks for its settings, would mount its
    document store into the home and hold it after the bus ends."""
    services = os.path.join(home, "services")
    os.makedirs(services)
    for service in ("org.a11y.Bus", "ca.desrt.dconf"):
        path = f"/usr/share/dbus-1/services/{service}.service"
        if os.path.exists(path):
            shutil.copy(path, services)
    configuration = os.path.join(home, "bus.conf")
    with open(configuration, "w") as bus:
        bus.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    return configuration


def main():
    if os.environ.get("GUSHARIN_SCREEN_READER_HOME") is None:
        with tempfile.TemporaryDirectory(prefix="screen-reader.") as home:
            own = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local"),
                   "GUSHARIN_SCREEN_READER_HOME": home}
            inside = subprocess.run(["dbus-run-session", "--config-file", own_bus(home), "--", sys.executable,
                                     *sys.argv], env=dict(os.environ, **own))
        sys.exit(inside.returncode)
    # The screen reader's switch, as a screen reader sets it.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                    "string:ScreenReaderEnabled", "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)
    pyatspi.Registry.registerEventListener(hear, "object:state-changed:checked", "object:state-changed:pressed",
                                           "object:state-changed:focused")
    errors = open(os.path.join(os.environ["GUSHARIN_SCREEN_READER_HOME"], "program.log"), "w+")
    program = subprocess.Popen([PROGRAM], stderr=errors)
    try:
        check(program)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        errors.seek(0)
        said = errors.read().strip()
        if said:
            say(f"the program said: {said}")


def check(program):
    application = wait_for("the program in the accessibility tree", lambda: program_in_tree(program.pid))
    palette = wait_for("the palette, named by its caption", lambda: window(application, FIRST_CAPTION))
    wait_for("the palette active at start", lambda: has(palette, pyatspi.STATE_ACTIVE))
    found = buttons(palette)
    names = sorted([COPY, END] + [tool[0] for tool in TOOLS])
    if sorted(found) != names:
        fail(f"the buttons are named {sorted(found)}, not {names}")
    for name, button in found.items():
        is_tool = name not in (COPY, END)
        wanted = ["Toggle" if is_tool else "Press"] + (["ShowMenu"] if name in WITH_MENU else [])
        if actions(button)[:len(wanted)] != wanted:
            fail(f"{name} offers {actions(button)}, not {wanted} first")
        if has(button, pyatspi.STATE_SHOWING) == is_tool:
            fail(f"{name} is {'' if is_tool else 'not '}showing before the first copy")
    say("every button is named by its hint; the tools are hidden until the first copy")
    if not has(found[COPY], pyatspi.STATE_FOCUSED):
        fail("the copy button does not have the focus at start")

    xdotool("key", "space")
    wait_for("the palette named by its caption after the copy", lambda: window(application, PLAY_CAPTION), 20)
    wait_for("the palette active after the copy", lambda: has(palette, pyatspi.STATE_ACTIVE))
    wait_for("the palette the window manager's active window", lambda: active_window_name() == PLAY_CAPTION)
    surface = window(application, "ですくとっぷのこぴー")
    if surface is None:
        fail("no surface named as the copy of the desktop")
    if "ほんものの ですくとっぷは こわれません" not in surface.description:
        fail(f"the surface is described as {surface.description!r}")
    found = buttons(palette)
    for name, button in found.items():
        if not has(button, pyatspi.STATE_SHOWING):
            fail(f"{name} is not showing after the copy")
    say("after the copy the palette is active and every tool is shown")

    # A click on the surface, well away from the palette, with no tool down.
    extents = palette.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    point = (extents.x - 300 if extents.x > 400 else extents.x + extents.width + 300, extents.y + 100)
    xdotool("mousemove", str(point[0]), str(point[1]))
    xdotool("click", "1")
    time.sleep(0.3)
    if not has(palette, pyatspi.STATE_ACTIVE) or active_window_name() != PLAY_CAPTION:
        fail("a click on the surface took the palette's activation away")
    say("a click on the surface leaves the palette active")

    for key, (name, cursor, hot_spot) in enumerate(TOOLS, start=1):
        button = found[name]
        del heard[:]
        xdotool("key", str(key))
        wait_for(f"key {key} checks {name}", lambda: has(button, pyatspi.STATE_CHECKED))
        for other, other_button in found.items():
            if other != name and has(other_button, pyatspi.STATE_CHECKED):
                fail(f"key {key} left {other} checked too")
        if not has(button, pyatspi.STATE_PRESSED):
            fail(f"{name} is checked but not pressed")
        wait_for(f"the {cursor} cursor on the surface after key {key}", lambda: cursor_shown(cursor, hot_spot))
        wait_for(f"the screen reader told that {name} was checked",
                 lambda: any(heard_as == ("object:state-changed:checked", name, role, 1)
                                 for heard_as in heard for role in BUTTON_ROLES))
    say("the keys 1 to 6 check their tools and show their cursors")
    xdotool("key", "6")
    wait_for("key 6 again puts the machine gun up", lambda: not has(found[TOOLS[5][0]], pyatspi.STATE_CHECKED))
    if not cursor_shown("GUN", (31, 13)):
        fail("the machine gun's cursor went with its button")
    for name, button in found.items():
        if has(button, pyatspi.STATE_CHECKED):
            fail(f"{name} is still checked")
    say("the same key again puts its tool up and leaves its cursor")

    crayon = found[TOOLS[0][0]]
    xdotool("key", "Tab")
    wait_for("Tab moves the focus from the copy to the end", lambda: has(found[END], pyatspi.STATE_FOCUSED))
    xdotool("key", "Tab")
    wait_for("Tab moves the focus on to the crayon", lambda: has(crayon, pyatspi.STATE_FOCUSED))
    xdotool("key", "shift+Tab")
    wait_for("Shift+Tab moves the focus back to the end", lambda: has(found[END], pyatspi.STATE_FOCUSED))
    xdotool("key", "Tab")
    wait_for("Tab moves the focus to the crayon again", lambda: has(crayon, pyatspi.STATE_FOCUSED))
    xdotool("key", "space")
    wait_for("Space checks the focused crayon", lambda: has(crayon, pyatspi.STATE_CHECKED))
    wait_for("the crayon's cursor after Space", lambda: cursor_shown("PENCIL", (3, 3)))
    say("Tab and Shift+Tab move the focus, Space presses the focused button")

    del heard[:]
    xdotool("key", "shift+F10")
    time.sleep(0.3)
    xdotool("key", "Down")
    wait_for("the crayon's menu opened by Shift+F10, its first item focused",
             lambda: ("object:state-changed:focused", "いろ", pyatspi.ROLE_MENU_ITEM, 1) in heard)
    xdotool("key", "Escape")
    if not has(crayon, pyatspi.STATE_CHECKED):
        fail("the crayon's menu changed the tool")
    say("Shift+F10 opens the crayon's menu")

    do_action(found[END], "Press")
    try:
        status = program.wait(10)
    except subprocess.TimeoutExpired:
        fail("the end button's action did not end the program")
    if status != 0:
        fail(f"the program ended with {status}")
    say("the end button's action ends the program")


main()
