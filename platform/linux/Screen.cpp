#include "platform/Screen.h"

#include "platform/Session.h"
#include "platform/linux/PortalScreenshot.h"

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
