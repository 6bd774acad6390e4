#pragma once

#include <QString>

// Whether the program can show its windows and paint on the display it was
// given, and what to do when it cannot, in this system's terms. Each answer
// is a line for the user, or an empty string when all is well.

// Why no window can be shown here, with what to do about it, or an empty
// string when a display is at hand. Asked before the application object
// exists, because without a display Qt aborts.
QString missingDisplayReason();

// Why no window can be shown, with what to do about it, once Qt has given up
// on the display with its fatal message `fatal`.
QString failedDisplayReason(const QString& fatal);

// Why the program cannot paint on the display it was given, or an empty
// string. Asked once the application object exists.
QString unusableDisplayReason();
// How to get a display of enough colours, in this system's terms.
QString deeperColourAdvice();
