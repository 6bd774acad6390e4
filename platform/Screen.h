#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// What reading the screen gave: the pixels, or why there are none.
struct ScreenRead {
    QImage image;
    QString failure;
};

// Reads `area` (virtual desktop coordinates) of the primary screen. On X11
// the pixels stay in memory and nothing is written anywhere; on Wayland the
// desktop writes a file, which is deleted as soon as it is read.
ScreenRead readScreen(const QRect& area);

// Why no window can be shown here, or an empty string when a display is at
// hand. Asked before the application object exists, because without a
// display Qt aborts.
QString missingDisplayReason();

// Why the program cannot paint on the display it was given, or an empty
// string. Asked once the application object exists.
QString unusableDisplayReason();
