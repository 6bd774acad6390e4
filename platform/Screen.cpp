/*
 * Grabs a part of the primary screen through Qt, and tells whether the display has enough colours
 * to paint in. Both functions report trouble as text, which stays empty when there is none.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

ScreenRead grabScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return { {}, QStringLiteral("there is no screen") };
    // grabWindow counts from the screen's own corner: with the screen starting at x = 1920, an
    // area at x = 2000 is grabbed from 80.
    const QPoint offset = area.topLeft() - screen->geometry().topLeft();
    const QPixmap pixels = screen->grabWindow(0, offset.x(), offset.y(), area.width(), area.height());
    if (pixels.isNull()) {
        return { {}, QStringLiteral("the %1 display does not let programs read the screen")
                         .arg(QGuiApplication::platformName()) };
    }
    return { pixels.toImage(), {} };
}

QString unusableDisplayReason()
{
    // Qt paints nothing in fewer colours than this: every painter on the
    // windows fails to begin.
    constexpr int FewestBits = 15;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen gives no reason here, and a depth of exactly 15 still passes.
    if (!screen || screen->depth() >= FewestBits)
        return {};
    return QStringLiteral("the display has %1-bit colour, which the program cannot paint in; %2")
        .arg(screen->depth())
        .arg(deeperColourAdvice());
}
