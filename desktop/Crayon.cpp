/*
 * Draws a freehand line as joined segments; beginStroke must come first, since continueStroke sets
 * neither pen nor start.
 */
#include "Crayon.h"

namespace Crayon {

void beginStroke(const ToolContext& tool, int width, TColor color, QPoint at)
{
    tool.picture.Pen.Width = width;
    tool.picture.Pen.Color = color;
    tool.picture.MoveTo(at.x(), at.y());
}

void continueStroke(const ToolContext& tool, QPoint to)
{
    tool.picture.LineTo(to.x(), to.y());
}

} // namespace Crayon
