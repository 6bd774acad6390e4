#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

#include <vector>

// What reading the screen gave: the pixels, or why there are none.
struct ScreenRead {
    QImage image;
    QString failure;
};

// A part of one monitor to read: `area` in the logical pixels Qt gives that
// monitor's screen. The screen may go away while events run.
struct ScreenPart {
    QPointer<QScreen> screen;
    QRect area;
};

// Reads each part in the device pixels of its monitor, the picture carrying
// the monitor's device pixel ratio; one read for each part, in their order.
// On X11 and Windows the pixels stay in memory and nothing is written
// anywhere; on Wayland the desktop writes one file for all of them, which is
// deleted as soon as it is read.
std::vector<ScreenRead> readScreen(const std::vector<ScreenPart>& parts);
