#include "platform/Screen.h"

#include "platform/Session.h"
#include "platform/linux/PortalScreenshot.h"

#include <QGuiApplication>
#include <QPixmap>

namespace {

// The X server's pixels, through Qt's own grab of the monitor, which takes
// the area in the monitor's logical pixels from its corner and reads the
// device pixels under it.
ScreenRead grabScreen(const ScreenPart& part)
{
    if (!part.screen)
        return { {}, QStringLiteral("the monitor was taken away") };
    const QPoint offset = part.area.topLeft() - part.screen->geometry().topLeft();
    const QPixmap pixels = part.screen->grabWindow(0, offset.x(), offset.y(), part.area.width(), part.area.height());
    if (pixels.isNull()) {
        return { {}, QStringLiteral("the %1 display does not let programs read the screen")
                         .arg(QGuiApplication::platformName()) };
    }
    return { pixels.toImage(), {} };
}

} // namespace

std::vector<ScreenRead> readScreen(const std::vector<ScreenPart>& parts)
{
    // Under XWayland the X server hands out a black screen as if it were
    // the desktop: on Wayland only the desktop itself can read it.
    if (isWaylandSession())
        return readScreenThroughPortal(parts);
    std::vector<ScreenRead> reads;
    reads.reserve(parts.size());
    for (const ScreenPart& part : parts)
        reads.push_back(grabScreen(part));
    return reads;
}
