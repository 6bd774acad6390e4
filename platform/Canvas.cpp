#include "Canvas.h"

#include <QPainter>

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

QRect Canvas::touched(const QRect& rect)
{
    const QRect changed = rect & m_image.rect();
    if (!changed.isEmpty() && m_touched)
        m_touched(changed);
    return changed;
}
