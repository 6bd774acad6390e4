#!/usr/bin/env python3
"""Takes a screenshot through the desktop portal, without asking, and moves
the picture the portal wrote to the given file. Exits 1, saying why, when the
portal does not answer with a picture within 30 s.

    portal-screenshot.py OUT.png
"""
import os
import shutil
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
token = "check%d" % os.getpid()
# The request's object path, known from our own token before the call, so
# that its answer cannot come before it is listened for.
request = "/org/freedesktop/portal/desktop/request/%s/%s" % (bus.get_unique_name()[1:].replace(".", "_"), token)
loop = GLib.MainLoop()
answer = {}


def answered(_connection, _sender, _path, _interface, _signal, parameters):
    answer["code"], answer["results"] = parameters.unpack()
    loop.quit()


bus.signal_subscribe("org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response", request,
                     None, Gio.DBusSignalFlags.NONE, answered)
bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Screenshot",
              "Screenshot", GLib.Variant("(sa{sv})", ("", {"interactive": GLib.Variant("b", False),
                                                           "handle_token": GLib.Variant("s", token)})),
              None, Gio.DBusCallFlags.NONE, 30000, None)
GLib.timeout_add_seconds(30, loop.quit)
loop.run()
if answer.get("code") != 0:
    sys.exit("portal-screenshot: the portal answered %s" % answer.get("code", "nothing within 30 s"))
shutil.move(Gio.File.new_for_uri(answer["results"]["uri"]).get_path(), sys.argv[1])
