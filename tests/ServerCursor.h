#pragma once

#include <QImage>
#include <QPoint>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// The pointer's cursor as the X server shows it, asked through XFixes.
namespace ServerCursor {

struct Shown {
    QImage image;
    QPoint hotSpot;
};

inline Shown now()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    Shown result { QImage(cursor->width, cursor->height, QImage::Format_ARGB32), { cursor->xhot, cursor->yhot } };
    for (int y = 0; y < cursor->height; ++y)
        for (int x = 0; x < cursor->width; ++x)
            result.image.setPixel(x, y, static_cast<QRgb>(cursor->pixels[y * cursor->width + x]));
    XFree(cursor);
    XCloseDisplay(display);
    return result;
}

// Whether the server shows `drawn` (black, white or clear pixels) with its
// hot spot at `hotSpot`.
inline bool shows(const Shown& shown, const QImage& drawn, QPoint hotSpot)
{
    if (shown.hotSpot != hotSpot || shown.image.size() != drawn.size())
        return false;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb want = drawn.pixel(x, y);
            const QRgb got = shown.image.pixel(x, y);
            if ((qAlpha(want) == 0) != (qAlpha(got) == 0))
                return false;
            if (qAlpha(want) != 0 && qGray(want) / 128 != qGray(got) / 128)
                return false;
        }
    }
    return true;
}

} // namespace ServerCursor
