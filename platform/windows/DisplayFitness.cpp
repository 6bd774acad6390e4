#include "platform/DisplayFitness.h"

// A Windows session always has its desktop to show windows on.
QString missingDisplayReason()
{
    return {};
}

// Qt gives up as the application object is made when its Windows platform
// plugin is missing or cannot be loaded: a program unpacked without it.
QString failedDisplayReason(const QString& fatal)
{
    return QStringLiteral("the windows cannot be shown (%1); install the program again").arg(fatal);
}

QString deeperColourAdvice()
{
    return QStringLiteral("choose 32-bit colour for the display");
}
