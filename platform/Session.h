#pragma once

#include <QString>

// True in a Wayland session, where programs cannot read the screen by
// themselves and must ask the desktop.
bool isWaylandSession();

// Picks the window system before the application object exists: in a
// Wayland session with XWayland, the windows run on X11, where they can be
// placed, cover the work area and stay on top. Returns a line for the user
// when the windows must run on Wayland itself, or an empty string.
QString chooseWindowSystem();

// True when the windows run on XWayland in a Wayland session. Once the
// application object exists.
bool onXWayland();
