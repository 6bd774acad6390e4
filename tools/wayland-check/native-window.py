#!/usr/bin/env python3
"""A native Wayland window that stands for the user's work: maximised, it
shows the first picture, and the other one at each SIGUSR1. It says "shown",
then "swapped" at each change, on standard output once it has painted (or
would have). Given a monitor (counted from 0, in the desktop's order), it
fills that monitor instead, full screen.

    native-window.py FIRST.png SECOND.png [MONITOR]
"""
import signal
import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402


def say_once_painted(window, word):
    """Says the word once the window has painted, or after a second: a
    compositor paces no painting of a window that nothing shows."""
    clock = window.get_frame_clock()
    said = []

    def say(*_):
        if not said:
            said.append(word)
            print(word, flush=True)
        return GLib.SOURCE_REMOVE

    clock.connect("after-paint", say)
    GLib.timeout_add(1000, say)
    window.queue_draw()


def activate(application):
    window = Gtk.ApplicationWindow(application=application, title="native")
    window.set_decorated(False)
    picture = Gtk.Picture.new_for_filename(sys.argv[1])
    picture.set_can_shrink(True)
    window.set_child(picture)
    if len(sys.argv) > 3:
        window.fullscreen_on_monitor(window.get_display().get_monitors().get_item(int(sys.argv[3])))
    else:
        window.maximize()
    window.connect("map", lambda *_: GLib.timeout_add(500, lambda: say_once_painted(window, "shown")))

    shown = [0]

    def swap():
        shown[0] = 1 - shown[0]
        picture.set_filename(sys.argv[1 + shown[0]])
        say_once_painted(window, "swapped")
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, swap)
    window.present()


# One application per window: a second start of the same one would only
# activate the first.
application = Gtk.Application(application_id="io.github.gusharin.NativeWindow%s" % "".join(sys.argv[3:]))
application.connect("activate", activate)
sys.exit(application.run([sys.argv[0]]))
