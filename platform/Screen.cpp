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
