#pragma once

#include "XDesktop.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>

// The screen as the X server holds it, in its own pixels, to compare with
// what the program shows. Include it last: Xlib's macros clash with Qt's
// headers.
namespace ServerPixels {

using XDesktop::run;
using XDesktop::serverGeometry;

// Every device pixel differs from its neighbours, so that a copy made at
// the logical size and stretched back shows.
inline QImage devicePattern(QSize size)
{
    QImage pattern(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 3) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF);
    }
    return pattern;
}

// What the X server shows in `area` of the root window, in its own pixels.
inline QImage serverPixels(const QRect& area)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(), unsigned(area.width()),
        unsigned(area.height()), AllPlanes, ZPixmap);
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const bool direct = pixels->bits_per_pixel == 32 && pixels->byte_order == LSBFirst;
        const auto* row = reinterpret_cast<const quint32*>(pixels->data + std::ptrdiff_t(y) * pixels->bytes_per_line);
        for (int x = 0; x < area.width(); ++x)
            line[x] = qRgb(0, 0, 0) | QRgb(direct ? row[x] : XGetPixel(pixels, x, y));
    }
    XDestroyImage(pixels);
    XCloseDisplay(display);
    return result;
}

// The window's frame as the window manager drew it, in device pixels.
inline QRect frameOf(WId window)
{
    const QString extents = run(QStringLiteral("xprop"), { "-id", QString::number(window), "_NET_FRAME_EXTENTS" });
    const QStringList sides = extents.section('=', 1).split(',');
    const QRect client = serverGeometry(window);
    if (sides.size() != 4)
        return client;
    return client.adjusted(-sides[0].trimmed().toInt(), -sides[2].trimmed().toInt(), sides[1].trimmed().toInt(),
        sides[3].trimmed().toInt());
}

// Where two pictures of one size differ, outside `ignored`.
inline QString differences(const QImage& shown, const QImage& wanted, const QRect& ignored)
{
    if (shown.size() != wanted.size())
        return QStringLiteral("sizes differ: %1x%2 against %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(wanted.width()).arg(wanted.height());
    int count = 0;
    QPoint first(-1, -1);
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = wanted.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (((left[x] ^ right[x]) & RGB_MASK) == 0 || ignored.contains(x, y))
                continue;
            if (count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels differ, the first at %2,%3").arg(count).arg(first.x()).arg(first.y());
}

} // namespace ServerPixels
