#pragma once

#include "TColor.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>

enum class BrushStyle { Solid, Clear };

// Raster operations for copying pixels between surfaces, with GDI's values.
// Not named as GDI names them: <windows.h> makes those names macros.
enum TCopyMode : std::uint32_t {
    cmSrcCopy = 0x00CC0020,
    cmSrcAnd = 0x008800C6,
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
    BrushStyle Style = BrushStyle::Solid;
};

// The device pixels that a rectangle of logical pixels covers at a device
// pixel ratio: each edge goes to the nearest device pixel edge, as Qt's
// painter places the edges of what it fills.
QRect deviceRect(const QRect& logical, qreal devicePixelRatio);

// A picture with the drawing state that persists from one operation to the
// next, as the tools expect of a drawing surface. The tools work in logical
// pixels, as the user sees them; the picture holds device pixels, so that on
// a scaled screen it shows the desktop's own pixels and draws sharp lines.
// Every operation reports the logical rectangle it touched, so that a window
// showing the picture repaints only that rectangle.
class Canvas {
public:
    using TouchedHandler = std::function<void(const QRect&)>;

    // A new picture starts white. It holds `size` × `devicePixelRatio`
    // device pixels.
    explicit Canvas(QSize size, qreal devicePixelRatio = 1);

    // The device pixels as drawn so far, with the picture's device pixel
    // ratio.
    const QImage& image() const;
    // In logical pixels.
    QSize size() const { return m_size; }
    qreal devicePixelRatio() const { return m_image.devicePixelRatio(); }

    void setTouchedHandler(TouchedHandler handler) { m_touched = std::move(handler); }
    // A white picture of another size or ratio in place of this one, which
    // keeps its pen, brush and copy mode; nothing where both are the same.
    void resize(QSize size, qreal devicePixelRatio);

    TPen Pen;
    TBrush Brush;
    TCopyMode CopyMode = cmSrcCopy;
    QPoint PenPos;

    // Moves the current pen position; draws nothing.
    void MoveTo(int x, int y);
    // A straight line with the pen from the current position to (x, y), which
    // becomes the current position. Widths 0 and 1 draw one pixel wide; a
    // wider pen has round ends and round joins.
    QRect LineTo(int x, int y);

    // The part of the ellipse inscribed in the box (x1, y1)-(x2, y2), corners
    // in any order, cut off by the straight line between the points where
    // the rays from its centre through (x3, y3) and (x4, y4) meet it; the
    // outline runs counter-clockwise on screen from the first to the second.
    // Filled with the brush and outlined with the pen. A box without height
    // or width leaves only the line it has shrunk to.
    QRect Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // A closed polygon, filled with the brush (alternate rule) and outlined
    // with the pen.
    QRect Polygon(const QList<QPoint>& points);

    // Fills the rectangle with the brush, without an outline.
    QRect FillRect(const QRect& rect);

    // Copies `sourceRect` of `source` (in the source's logical pixels) onto
    // `dest` under the current copy mode, device pixel for device pixel, or
    // stretched by nearest neighbour where the two differ in device pixels.
    // What lies outside the source is left as it was. Returns the part of
    // the picture that changed.
    QRect CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
    QRect CopyRect(const QRect& dest, const Canvas& source, const QRect& sourceRect);

private:
    QRect touched(const QRect& rect);
    void endPainting() const;
    QPen qtPen() const;
    void usePen(QPainter& painter) const;
    QBrush qtBrush() const;
    // One painter serves every operation until the pixels are read: the gas
    // draws tens of thousands of strokes, and a painter per stroke costs
    // more than the stroke.
    QPainter& painter();

    QSize m_size;
    QImage m_image;
    mutable QPainter m_painter;
    TouchedHandler m_touched;
};
