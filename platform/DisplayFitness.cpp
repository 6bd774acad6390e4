#include "platform/DisplayFitness.h"

#include <QGuiApplication>
#include <QScreen>

QString unusableDisplayReason()
{
    // Qt paints nothing in fewer colours than this: every painter on the
    // windows fails to begin.
    constexpr int FewestBits = 15;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= FewestBits)
        return {};
    return QStringLiteral("the display has %1-bit colour, which the program cannot paint in; %2")
        .arg(screen->depth())
        .arg(deeperColourAdvice());
}
