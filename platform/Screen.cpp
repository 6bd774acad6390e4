#include "Screen.h"

#include "PortalScreenshot.h"
#include "Session.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

ScreenRead readScreen(const QRect& area)
{
    // Under XWayland the X server hands out a black screen as if it were
    // the desktop: on Wayland only the desktop itself can read it.
    if (isWaylandSession())
        return readScreenThroughPortal(area);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return { {}, QStringLiteral("there is no screen") };
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    const QPixmap pixels = screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height());
    if (pixels.isNull()) {
        return { {}, QStringLiteral("the %1 display does not let programs read the screen")
                         .arg(QGuiApplication::platformName()) };
    }
    return { pixels.toImage(), {} };
}

QString missingDisplayReason()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool displayNamed = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!platformChosen && !displayNamed)
        return QStringLiteral("no display is set (DISPLAY is empty)");
#endif
    return {};
}

QString unusableDisplayReason()
{
    // Qt paints nothing in fewer colours than this: every painter on the
    // windows fails to begin.
    constexpr int FewestBits = 15;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= FewestBits)
        return {};
    return QStringLiteral("the display has %1-bit colour, which the program cannot paint in; start the X server "
                          "with 24-bit colour (such as startx -- -depth 24, or Xvfb -screen 0 1920x1080x24)")
        .arg(screen->depth());
}
