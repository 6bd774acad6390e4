#include "ScreenGeometry.h"

#include <QScreen>

namespace {

// The corner and the size are scaled apart and rounded, as Qt scales a
// window's geometry, so that the rectangle is the one a window there covers.
QRect scaledFromCorner(const QPoint& corner, qreal ratio, const QRect& rect)
{
    const QPoint offset = rect.topLeft() - corner;
    return QRect(corner + QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio)),
        QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
}

} // namespace

QRect deviceArea(const QRect& screenGeometry, qreal ratio, const QRect& logical)
{
    return scaledFromCorner(screenGeometry.topLeft(), ratio, logical);
}

QRect deviceArea(const QScreen& screen, const QRect& logical)
{
    return deviceArea(screen.geometry(), screen.devicePixelRatio(), logical);
}

QRect logicalArea(const QRect& screenGeometry, qreal ratio, const QRect& device)
{
    return scaledFromCorner(screenGeometry.topLeft(), 1 / ratio, device);
}
