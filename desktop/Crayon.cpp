#include "Crayon.h"

namespace Crayon {

void beginStroke(Canvas& canvas, int width, TColor color, QPoint at)
{
    canvas.Pen.Width = width;
    canvas.Pen.Color = color;
    canvas.MoveTo(at.x(), at.y());
}

void continueStroke(Canvas& canvas, QPoint to)
{
    canvas.LineTo(to.x(), to.y());
}

} // namespace Crayon
