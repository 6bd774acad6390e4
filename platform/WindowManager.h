#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

// What a window asks of the system's window manager beyond what Qt's window
// flags can say, and what the window manager tells of it: X11's window
// manager hints and properties, or Win32's window styles. Without a display
// or a window manager these do nothing and tell nothing.
namespace WindowManager {

// A title bar and border only, and a frame that cannot be dragged to another
// size: no window menu, no minimise or maximise box, and a close box only
// when `closable`. Set once, before the window is first shown.
void titleBarOnly(QWidget* window, bool closable);

// Brings the window straight back whenever it is minimised, for a window
// without a minimise box that a window manager may minimise all the same:
// under a surface over the desktop, and with no taskbar, it could not be
// found again.
void keepFromMinimising(QWidget* window);

// Left out of taskbars, pagers and window switchers. An X11 window manager
// forgets this when the window is hidden, so it is asked before each
// showing, while the window is still unmapped.
void skipTaskbarAndPager(QWidget* window);

// Where the window's client area is on the screen, as the window system has
// it, in Qt's logical pixels. Qt's own idea of it is off by the frame's title
// bar under some X11 window managers.
QPoint clientPosition(const QWidget* window);

// The frame that the window manager has drawn around a shown window, as it
// says itself, in Qt's logical pixels; Qt's own reckoning of it can be off by
// several pixels on X11.
QMargins frameExtents(const QWidget* window);

} // namespace WindowManager
