#pragma once

#include "TColor.h"

#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>

enum class PenMode { Copy };
enum class PenStyle { Solid };
enum class BrushStyle { Solid, Clear };

// Raster operations for copying pixels between surfaces.
enum TCopyMode : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCAND = 0x008800C6,
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    PenMode Mode = PenMode::Copy;
    PenStyle Style = PenStyle::Solid;
};

struct TBrush {
    TColor Color = clWhite;
    BrushStyle Style = BrushStyle::Solid;
};

// A picture with the drawing state that persists from one operation to the
// next, as the tools expect of a drawing surface. Every operation reports the
// rectangle it touched, so that a window showing the picture repaints only
// that rectangle.
class Canvas {
public:
    using TouchedHandler = std::function<void(const QRect&)>;

    // A new picture starts white.
    explicit Canvas(QSize size);

    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }

    void setTouchedHandler(TouchedHandler handler) { m_touched = std::move(handler); }

    TPen Pen;
    TBrush Brush;
    TCopyMode CopyMode = SRCCOPY;
    QPoint PenPos;

    // Moves the current pen position; draws nothing.
    void MoveTo(int x, int y);
    // A straight line with the pen from the current position to (x, y), which
    // becomes the current position. Widths 0 and 1 draw one pixel wide; a
    // wider pen has round ends and round joins.
    QRect LineTo(int x, int y);

    // Copies `sourceRect` of `source` onto `dest` under the current copy
    // mode, stretching when the two rectangles differ in size. Returns the
    // part of the picture that changed.
    QRect CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
    QRect CopyRect(const QRect& dest, const Canvas& source, const QRect& sourceRect);

private:
    QRect touched(const QRect& rect);
    QPen qtPen() const;

    QImage m_image;
    TouchedHandler m_touched;
};
