/*
 * Builds a scaled picture in which each pixel is one source pixel copied unblended, alpha
 * included.
 */
#include "Nearest.h"

QImage scaledByNearest(const QImage& picture, QSize size)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage scaled(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Two rows stretched to three are read as 0, 1, 1.
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(nearestSource(y, size.height(), source.height())));
        auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = in[nearestSource(x, size.width(), source.width())];
    }
    return scaled;
}
