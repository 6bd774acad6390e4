/*
 * Holds the surface busy under a looping sound while random strokes alternate with event runs;
 * both ways out stop the sound and clear the busy state.
 */
#include "Poison.h"

#include "components/Random.h"

namespace Poison {

namespace {

constexpr int StrokesPerColumn = 40;
constexpr int StrokesBetweenEvents = 500;

} // namespace

bool SpreadPoison(const ToolContext& tool, const TColor& color)
{
    Canvas& picture = tool.picture;
    tool.setBusy(true);
    tool.sounds.PlayRepeating(tool.sound);
    // Set once: colour or width chosen during the run act on the strokes
    // still to come.
    picture.Pen.Color = color;
    picture.Pen.Width = 10;
    // A view 800 wide gives 32000, and the loop draws one stroke more; a later resize moves the
    // strokes but not their count.
    const int strokes = tool.viewSize().width() * StrokesPerColumn;
    for (int k = 0; k <= strokes; ++k) {
        const int x = NextRandom(tool.viewSize().width());
        const int y = NextRandom(tool.viewSize().height());
        picture.MoveTo(x, y);
        picture.LineTo(x + 3, y + 3);
        // Also true at k = 0, so events first run right after the first stroke.
        if (k % StrokesBetweenEvents == 0 && !tool.letEventsRun()) {
            tool.sounds.Stop();
            tool.setBusy(false);
            return false;
        }
    }
    picture.Brush.Style = BrushStyle::Solid;
    picture.Brush.Color = color;
    picture.FillRect(QRect(QPoint(0, 0), tool.viewSize()));
    tool.sounds.Stop();
    tool.setBusy(false);
    return true;
}

} // namespace Poison
