#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>

// What an explosion leaves on the screen, in device pixels.
namespace Explosion {

// `picture` scaled to `side` × `side` by nearest neighbour: each pixel
// takes the picture's pixel under its centre.
inline QImage nearest(const QImage& picture, int side)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage scaled(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QPointF centre((x + 0.5) * source.width() / side, (y + 0.5) * source.height() / side);
            scaled.setPixel(x, y, source.pixel(int(centre.x()), int(centre.y())));
        }
    }
    return scaled;
}

inline QImage lastFrame()
{
    QImage last;
    for (int n = 0;; ++n) {
        const QImage frame(QStringLiteral(":/bitmaps/BM%1.xpm").arg(n));
        if (frame.isNull())
            return last;
        last = frame;
    }
}

// `before` with the last frame, `side` device pixels square, ANDed over it
// from `corner`.
inline QImage scorched(const QImage& before, QPoint corner, int side)
{
    const QImage scorch = nearest(lastFrame(), side);
    QImage after = before;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            after.setPixel(corner + QPoint(x, y), before.pixel(corner + QPoint(x, y)) & scorch.pixel(x, y));
    return after;
}

} // namespace Explosion
