#include "ButtonFace.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

namespace {

// The classic colours rather than the style's: the bevel then reads the
// same on every system.
const QColor Highlight(255, 255, 255);
const QColor Shadow(128, 128, 128);
const QColor DarkShadow(0, 0, 0);

// Between the face and white, as the inner light line always was.
QColor lightOf(const QColor& face)
{
    return QColor((face.red() + 255) / 2, (face.green() + 255) / 2, (face.blue() + 255) / 2);
}

// One ring of the bevel: `topLeft` along the top and left, `bottomRight`
// along the bottom and right, which takes the two far corners.
void paintRing(QPainter& painter, const QRect& ring, int line, const QColor& topLeft, const QColor& bottomRight)
{
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), line), topLeft);
    painter.fillRect(QRect(ring.left(), ring.top(), line, ring.height()), topLeft);
    painter.fillRect(QRect(ring.left(), ring.bottom() - line + 1, ring.width(), line), bottomRight);
    painter.fillRect(QRect(ring.right() - line + 1, ring.top(), line, ring.height()), bottomRight);
}

QBrush checkerboard(const QColor& face, int square)
{
    QImage tile(2 * square, 2 * square, QImage::Format_RGB32);
    tile.fill(face);
    QPainter painter(&tile);
    painter.fillRect(square, 0, square, square, Highlight);
    painter.fillRect(0, square, square, square, Highlight);
    return QBrush(tile);
}

} // namespace

void paintButtonFace(QPainter& painter, const QRect& bounds, int line, ButtonState state, const QColor& face)
{
    const QRect inside = bounds.adjusted(2 * line, 2 * line, -2 * line, -2 * line);
    painter.fillRect(bounds, face);
    if (state == ButtonState::Latched) {
        // Squares counted from the button's corner, so that every button's
        // pattern starts alike.
        painter.setBrushOrigin(bounds.topLeft());
        painter.fillRect(inside, checkerboard(face, line));
    }
    const QRect outer = bounds;
    const QRect inner = bounds.adjusted(line, line, -line, -line);
    const QColor light = lightOf(face);
    if (state == ButtonState::Up) {
        paintRing(painter, outer, line, Highlight, DarkShadow);
        paintRing(painter, inner, line, light, Shadow);
    } else {
        paintRing(painter, outer, line, DarkShadow, Highlight);
        paintRing(painter, inner, line, Shadow, light);
    }
}
