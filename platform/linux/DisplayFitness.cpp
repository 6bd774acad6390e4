#include "platform/DisplayFitness.h"

#include "platform/linux/VirtualDesktop.h"

#include <QString>
#include <QtGlobal>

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
