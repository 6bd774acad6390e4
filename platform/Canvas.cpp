#include "Canvas.h"

#include <QPainter>

#include <algorithm>

namespace {

QPainter::CompositionMode compositionFor(TCopyMode mode)
{
    return mode == SRCAND ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_Source;
}

} // namespace

Canvas::Canvas(QSize size)
    : m_image(size, QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
}

void Canvas::MoveTo(int x, int y)
{
    PenPos = QPoint(x, y);
}

QRect Canvas::LineTo(int x, int y)
{
    const QPoint from = PenPos;
    const QPoint to(x, y);
    QPainter painter(&m_image);
    painter.setPen(qtPen());
    painter.drawLine(from, to);
    painter.end();
    PenPos = to;
    const int reach = std::max(Pen.Width, 1) / 2 + 1;
    return touched(QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach));
}

QRect Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect)
{
    QPainter painter(&m_image);
    painter.setCompositionMode(compositionFor(CopyMode));
    painter.drawImage(dest, source, sourceRect);
    painter.end();
    return touched(dest.normalized());
}

QRect Canvas::CopyRect(const QRect& dest, const Canvas& source, const QRect& sourceRect)
{
    return CopyRect(dest, source.m_image, sourceRect);
}

QPen Canvas::qtPen() const
{
    return QPen(toQColor(Pen.Color), std::max(Pen.Width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QRect Canvas::touched(const QRect& rect)
{
    const QRect changed = rect & m_image.rect();
    if (!changed.isEmpty() && m_touched)
        m_touched(changed);
    return changed;
}
