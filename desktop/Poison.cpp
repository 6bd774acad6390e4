#include "Poison.h"

#include "Desktop.h"
#include "platform/Random.h"

namespace Poison {

namespace {

constexpr int StrokesPerColumn = 40;
constexpr int StrokesBetweenEvents = 500;

} // namespace

bool SpreadPoison(Canvas& picture, Sounds& sounds, const Run& run)
{
    Busy = true;
    sounds.PlayRepeating(QStringLiteral("poison.wav"));
    // Set once: colour or width chosen during the run act on the strokes
    // still to come.
    picture.Pen.Color = run.poisonColor;
    picture.Pen.Width = 10;
    const int strokes = run.area().width() * StrokesPerColumn;
    for (int k = 0; k <= strokes; ++k) {
        const int x = NextRandom(run.area().width());
        const int y = NextRandom(run.area().height());
        picture.MoveTo(x, y);
        picture.LineTo(x + 3, y + 3);
        if (k % StrokesBetweenEvents == 0 && !run.letEventsRun()) {
            sounds.Stop();
            Busy = false;
            return false;
        }
    }
    picture.Brush.Style = BrushStyle::Solid;
    picture.Brush.Color = run.poisonColor;
    picture.FillRect(QRect(QPoint(0, 0), run.area()));
    sounds.Stop();
    Busy = false;
    return true;
}

} // namespace Poison
