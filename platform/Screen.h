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
// and Windows the pixels stay in memory and nothing is written anywhere; on
// Wayland the desktop writes a file, which is deleted as soon as it is read.
ScreenRead readScreen(const QRect& area);
