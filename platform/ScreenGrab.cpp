/*
 * Grabs a part of the primary screen through Qt and returns either the image or the reason there
 * is none.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

ScreenRead grabScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return { {}, QStringLiteral("there is no screen") };
    // The area is in desktop coordinates, while grabWindow wants them relative to the screen's
    // corner.
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    const QPixmap pixels = screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height());
    if (pixels.isNull()) {
        return { {}, QStringLiteral("the %1 display does not let programs read the screen")
                         .arg(QGuiApplication::platformName()) };
    }
    return { pixels.toImage(), {} };
}
