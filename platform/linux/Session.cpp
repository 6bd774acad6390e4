/*
 * Tells a Wayland session by its environment and, where DISPLAY is set too and no platform is
 * chosen yet, steers Qt to XWayland through QT_QPA_PLATFORM, which works only before the
 * application object is made.
 */
#include "platform/Session.h"

#include <QGuiApplication>

bool isWaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

QString chooseWindowSystem()
{
    if (!isWaylandSession() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return {};
    }
    return QStringLiteral("this Wayland desktop offers no XWayland, so the windows cannot be placed over it: "
                          "the copy may not line up with the desktop");
}

bool onXWayland()
{
    return isWaylandSession() && QGuiApplication::platformName() == QLatin1String("xcb");
}
