#include "Canvas.h"

#include "Nearest.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

QRect deviceRect(const QRect& logical, qreal devicePixelRatio)
{
    const QRect r = logical.normalized();
    const QPoint topLeft(qRound(r.left() * devicePixelRatio), qRound(r.top() * devicePixelRatio));
    const QPoint end(qRound((r.left() + r.width()) * devicePixelRatio), qRound((r.top() + r.height()) * devicePixelRatio));
    return QRect(topLeft, end - QPoint(1, 1));
}

Canvas::Canvas(QSize size, qreal devicePixelRatio)
    : m_size(size)
    , m_image(deviceRect(QRect(QPoint(0, 0), size), devicePixelRatio).size(), QImage::Format_RGB32)
{
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_image.fill(Qt::white);
}

void Canvas::resize(QSize size, qreal devicePixelRatio)
{
    if (size == m_size && devicePixelRatio == this->devicePixelRatio())
        return;
    endPainting();
    m_size = size;
    m_image = QImage(deviceRect(QRect(QPoint(0, 0), size), devicePixelRatio).size(), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(devicePixelRatio);
    m_image.fill(Qt::white);
}

const QImage& Canvas::image() const
{
    endPainting();
    return m_image;
}

void Canvas::endPainting() const
{
    if (m_painter.isActive())
        m_painter.end();
}

QPainter& Canvas::painter()
{
    // The painter scales by the picture's device pixel ratio by itself.
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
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
    QPainter& painter = this->painter();
    usePen(painter);
    painter.drawLine(from, to);
    PenPos = to;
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
    QPainter& painter = this->painter();
    painter.setPen(qtPen());
    if (box.width() < 1 || box.height() < 1) {
        painter.drawLine(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
    } else {
        // Qt measures the ends of a chord as angles on the circle that is
        // stretched into the ellipse, not as angles of rays through points.
        const QPointF centre((left + right) / 2.0, (top + bottom) / 2.0);
        const double a = (right - left) / 2.0;
        const double b = (bottom - top) / 2.0;
        auto angleOf = [&](int x, int y) {
            return std::atan2(-(y - centre.y()) / b, (x - centre.x()) / a) * 180.0 / M_PI;
        };
        const double start = angleOf(x3, y3);
        double span = angleOf(x4, y4) - start;
        if (span <= 0)
            span += 360;
        painter.setBrush(qtBrush());
        painter.drawChord(box, qRound(start * 16), qRound(span * 16));
    }
    return touched(QRect(left - 1, top - 1, right - left + 2, bottom - top + 2));
}

QRect Canvas::Polygon(const QList<QPoint>& points)
{
    QPainter& painter = this->painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(qtBrush());
    painter.drawPolygon(points.constData(), int(points.size()), Qt::OddEvenFill);
    // Edge by edge: Qt's outline of a whole polygon can skip the pixel of a
    // sharp vertex, and the outline must pass through every one.
    painter.setPen(qtPen());
    for (qsizetype i = 0; i < points.size(); ++i)
        painter.drawLine(points[i], points[(i + 1) % points.size()]);
    const int reach = std::max(Pen.Width, 1) / 2 + 1;
    return touched(QPolygon(points).boundingRect().adjusted(-reach, -reach, reach, reach));
}

QRect Canvas::FillRect(const QRect& rect)
{
    painter().fillRect(rect, qtBrush());
    return touched(rect.normalized());
}

QRect Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect)
{
    // Pixel by pixel rather than through the painter: its scaling would
    // place the device pixels of the two pictures by their logical
    // coordinates and could smear or drop one at a fractional ratio.
    const QRect to = deviceRect(dest, devicePixelRatio());
    const QRect from = deviceRect(sourceRect, source.devicePixelRatio());
    const QRect written = to & m_image.rect();
    if (written.isEmpty() || from.isEmpty())
        return touched(dest.normalized());
    endPainting();
    // A whole picture laid over the whole of this one, pixel for pixel, is
    // taken as it is: its pixels are shared until either is drawn on. A
    // desktop copy hands the screen's memory over so, without copying it.
    if (CopyMode == cmSrcCopy && to == m_image.rect() && from == source.rect() && source.size() == m_image.size()
        && source.format() == QImage::Format_RGB32 && source.devicePixelRatio() == devicePixelRatio()) {
        m_image = source;
        return touched(dest.normalized());
    }
    const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
    const bool sameWidth = from.width() == to.width();
    for (int y = written.top(); y <= written.bottom(); ++y) {
        const int sourceY = from.top() + nearestSource(y - to.top(), to.height(), from.height());
        if (sourceY < 0 || sourceY >= pixels.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(sourceY));
        auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        if (sameWidth) {
            // Row for row, as whole runs: a desktop copy moves the whole
            // screen this way.
            const int shift = from.left() - to.left();
            const int first = std::max(written.left(), -shift);
            const int last = std::min(written.right(), int(pixels.width()) - 1 - shift);
            if (CopyMode == cmSrcAnd) {
                for (int x = first; x <= last; ++x)
                    out[x] &= in[x + shift];
            } else if (first <= last) {
                std::copy(in + first + shift, in + last + 1 + shift, out + first);
            }
            continue;
        }
        for (int x = written.left(); x <= written.right(); ++x) {
            const int sourceX = from.left() + nearestSource(x - to.left(), to.width(), from.width());
            if (sourceX < 0 || sourceX >= pixels.width())
                continue;
            out[x] = CopyMode == cmSrcAnd ? out[x] & in[sourceX] : in[sourceX];
        }
    }
    return touched(dest.normalized());
}

QRect Canvas::CopyRect(const QRect& dest, const Canvas& source, const QRect& sourceRect)
{
    return CopyRect(dest, source.image(), sourceRect);
}

// Setting a pen costs the painter more than drawing a short line with it, so
// the gas's strokes, which share one pen, set it once.
void Canvas::usePen(QPainter& painter) const
{
    const QPen pen = qtPen();
    if (painter.pen() != pen)
        painter.setPen(pen);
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
    const QRect changed = rect & QRect(QPoint(0, 0), m_size);
    if (!changed.isEmpty() && m_touched)
        m_touched(changed);
    return changed;
}
