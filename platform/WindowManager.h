#pragma once

#include <QByteArray>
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

// No shadow around the window, which stands for the desktop: GNOME's draws
// one around a frameless window, and a surface's would fall on the monitor
// beside it. Said as a window that draws its own frame, of no width.
void castNoShadow(QWidget* window);

// Where the window's client area is on the screen, as the window system has
// it, in Qt's logical pixels. Qt's own idea of it is off by the frame's title
// bar under some X11 window managers.
QPoint clientPosition(const QWidget* window);

// Takes a shown window off the screen for a while and brings it back, where
// showing it again would not bring it back where it was: sway places every
// window anew each time it is shown, in the middle, whatever place it asks
// for, and moves it there again whenever it asks for another. There the
// window waits in sway's scratchpad, where it keeps its place and stays
// mapped. False where the window manager offers no such thing: the window is
// then to be hidden and shown again.
bool putAway(QWidget* window);
void bringBack(QWidget* window);

// Where the window manager has no layer on top and lifts whatever is clicked
// over all the rest (sway), a window that covers its monitor fills it as the
// monitor's full-screen window, and a window kept above it belongs to it:
// sway draws the window that belongs to the full-screen one over it whatever
// is clicked. sway places a window where it likes, so the one that fills is
// moved to `at` (logical pixels), on the monitor it covers, first, and
// arranged once more as soon as sway shows it, so that sway draws its
// picture where it has it. Each is asked once the windows are shown;
// elsewhere they do nothing.
void fillMonitor(QWidget* window, QPoint at);
void keepAbove(QWidget* above, QWidget* below);

// The frame that the window manager has drawn around a shown window, as it
// says itself, in Qt's logical pixels; Qt's own reckoning of it can be off by
// several pixels on X11.
QMargins frameExtents(const QWidget* window);

// What the desktop gave a start of the program to show that the user asked
// for it: the X11 startup id, which carries the time of the user's act, and
// the Wayland activation token. Either may be empty.
struct UserStart {
    QByteArray startupId;
    QByteArray activationToken;
};

// This start's, read before the application object exists: Qt takes the
// startup id out of the environment as it opens the display.
UserStart thisStart();

// Shows the window, minimised or not, raises it and makes it the active
// window, as the user asked for in the start that gave `start`. A window
// manager that keeps other programs from taking the focus away lets the
// window have it when the user's act came after the last thing done in the
// active window; a start that tells no time is taken as an act of now.
void bringForward(QWidget* window, const UserStart& start);

// Makes the shown window the active one, the system's part of bringing it
// forward.
void activate(QWidget* window, const UserStart& start);

} // namespace WindowManager
