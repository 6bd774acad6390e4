#include "platform/Screen.h"

#include "platform/linux/PortalScreenshot.h"
#include "platform/linux/VirtualDesktop.h"
#include "platform/Session.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {

// The X server's pixels, through Qt's own grab of the screen.
ScreenRead grabScreen(const QRect& area)
{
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

} // namespace

ScreenRead readScreen(const QRect& area)
{
    // Under XWayland the X server hands out a black screen as if it were
    // the desktop: on Wayland only the desktop itself can read it.
    if (isWaylandSession())
        return readScreenThroughPortal(area);
    return grabScreen(area);
}

QString missingDisplayReason()
{
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool displayNamed = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!platformChosen && !displayNamed)
        return QStringLiteral("no display is set (DISPLAY is empty); ") + virtualDesktopAdvice();
    return {};
}

// On X11 Qt gives up as the application object is made only when it cannot
// open the display; its own lines would say less.
QString failedDisplayReason(const QString&)
{
    return QStringLiteral("the display \"%1\" cannot be opened").arg(QString::fromLocal8Bit(qgetenv("DISPLAY")))
        + QStringLiteral("; ") + virtualDesktopAdvice();
}

QString deeperColourAdvice()
{
    return QStringLiteral("start the X server with 24-bit colour (such as startx -- -depth 24, or Xvfb -screen 0 "
                          "1920x1080x24)");
}
