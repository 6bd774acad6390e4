/*
 * Draws with the current pen, brush and copy mode on an RGB32 image, through one QPainter that
 * stays open from one operation to the next. Each drawing operation gets it from painter(), sets
 * what it needs and hands its bounds to touched(), which clips them to the picture and tells the
 * handler. Asking for the image ends the painter, and the next operation begins a new one.
 */
#include "Canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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

const QImage& Canvas::image() const
{
    // Ending the painter first gives the reader finished pixels and an image that nothing is
    // painting on.
    if (m_painter.isActive())
        m_painter.end();
    return m_image;
}

QPainter& Canvas::painter(QPainter::CompositionMode mode)
{
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
    // Set on every call, because the open painter would otherwise carry the mode of an SRCAND copy
    // into the next line.
    m_painter.setCompositionMode(mode);
    return m_painter;
}

void Canvas::MoveTo(int x, int y)
{
    PenPos = QPoint(x, y);
}

QRect Canvas::LineTo(int x, int y)
{
    const QPoint from = PenPos;
    const QPoint to(x, y);
    QPainter& painter = this->painter(QPainter::CompositionMode_SourceOver);
    painter.setPen(qtPen());
    painter.drawLine(from, to);
    PenPos = to;
    // Half the pen's width plus a spare pixel: a pen of 5 reaches 3, so a line from (10, 10) to
    // (20, 10) reports (7, 7) to (23, 13).
    const int reach = std::max(Pen.Width, 1) / 2 + 1;
    const QRect line(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
        QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
    return touched(line.adjusted(-reach, -reach, reach, reach));
}

QRect Canvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int right = std::max(x1, x2);
    const int bottom = std::max(y1, y2);
    // The box's right and bottom edges lie outside the figure.
    const QRectF box(left, top, right - left - 1, bottom - top - 1);
    QPainter& painter = this->painter(QPainter::CompositionMode_SourceOver);
    painter.setPen(qtPen());
    // A figure under two pixels wide or high becomes a line, which also keeps a and b from being
    // zero in the divisions below.
    if (box.width() < 1 || box.height() < 1) {
        painter.drawLine(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
    } else {
        // Qt measures the ends of a chord as angles on the circle that is
        // stretched into the ellipse, not as angles of rays through points.
        const QPointF centre((left + right) / 2.0, (top + bottom) / 2.0);
        const double a = (right - left) / 2.0;
        const double b = (bottom - top) / 2.0;
        auto angleOf = [&](int x, int y) {
            // Dividing by the half axes turns the ellipse into a circle, and y is negated because
            // it grows downwards. In a box of 20 by 10, the corner (20, 0) gives 45 degrees, not
            // the 27 of the plain ray.
            return std::atan2(-(y - centre.y()) / b, (x - centre.x()) / a) * 180.0 / M_PI;
        };
        const double start = angleOf(x3, y3);
        double span = angleOf(x4, y4) - start;
        // The chord runs anticlockwise from the first point: from 90 to 0 degrees the span is -90,
        // made 270. Equal angles give the whole ellipse.
        if (span <= 0)
            span += 360;
        painter.setBrush(qtBrush());
        painter.drawChord(box, qRound(start * 16), qRound(span * 16));
    }
    return touched(QRect(left - 1, top - 1, right - left + 2, bottom - top + 2));
}

QRect Canvas::Polygon(const QList<QPoint>& points)
{
    QPainter& painter = this->painter(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qtBrush());
    painter.drawPolygon(points.constData(), int(points.size()), Qt::OddEvenFill);
    // Edge by edge: Qt's outline of a whole polygon can skip the pixel of a
    // sharp vertex, and the outline must pass through every one.
    painter.setPen(qtPen());
    // The remainder joins the last point to the first, closing the outline.
    for (qsizetype i = 0; i < points.size(); ++i)
        painter.drawLine(points[i], points[(i + 1) % points.size()]);
    const int reach = std::max(Pen.Width, 1) / 2 + 1;
    return touched(QPolygon(points).boundingRect().adjusted(-reach, -reach, reach, reach));
}

QRect Canvas::FillRect(const QRect& rect)
{
    painter(QPainter::CompositionMode_SourceOver).fillRect(rect, qtBrush());
    return touched(rect.normalized());
}

QRect Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect)
{
    painter(compositionFor(CopyMode)).drawImage(dest, source, sourceRect);
    return touched(dest.normalized());
}

QRect Canvas::CopyRect(const QRect& dest, const Canvas& source, const QRect& sourceRect)
{
    return CopyRect(dest, source.image(), sourceRect);
}

QPen Canvas::qtPen() const
{
    return QPen(toQColor(Pen.Color), std::max(Pen.Width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QBrush Canvas::qtBrush() const
{
    if (Brush.Style == BrushStyle::Clear)
        return Qt::NoBrush;
    return QBrush(toQColor(Brush.Color));
}

QRect Canvas::touched(const QRect& rect)
{
    // Drawing wholly outside the picture returns an empty rectangle and leaves the handler
    // uncalled.
    const QRect changed = rect & m_image.rect();
    if (!changed.isEmpty() && m_touched)
        m_touched(changed);
    return changed;
}
