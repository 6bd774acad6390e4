#include "Knife.h"

namespace Knife {

void press(const ToolContext& tool, QPoint at)
{
    tool.picture.MoveTo(at.x(), at.y());
}

void cut(const ToolContext& tool, QPoint from, QPoint to)
{
    Canvas& canvas = tool.picture;
    tool.sounds.PlayOnce(tool.sound);
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clBlack;
    canvas.Brush.Style = BrushStyle::Solid;
    // The box is centred on the drag and twice its size, so both ends of the
    // drag lie on opposite rays and the chord halves the ellipse.
    const int halfX = (to.x() - from.x()) / 2;
    const int halfY = (to.y() - from.y()) / 2;
    canvas.Chord(from.x() - halfX, from.y() - halfY, to.x() + halfX, to.y() + halfY, from.x(), from.y(), to.x(), to.y());
}

} // namespace Knife
