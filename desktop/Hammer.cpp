#include "Hammer.h"

#include "components/Random.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Hammer {

bool HammerBlow(const ToolContext& tool, QPoint at)
{
    Canvas& picture = tool.picture;
    const int x0 = at.x();
    const int y0 = at.y();
    tool.sounds.PlayOnce(tool.sound);
    // The pen is set once: a colour or width chosen while the blow lets
    // events run applies to the cracks still to come.
    picture.Pen.Width = 1;
    picture.Pen.Color = clBlack;
    const int cracks = NextRandom(7) + 4;
    for (int crack = 0; crack < cracks; ++crack) {
        // Reseeding for every crack would give all the cracks that start in
        // the same millisecond the same course.
        if (crack == 0)
            ReseedRandom();
        const long double radians = NextRandom(359) * std::numbers::pi_v<long double> / 180;
        const int endX = x0 + int(std::cos(radians) * 100);
        const int endY = y0 + int(std::sin(radians) * 100);
        const int segments = NextRandom(10) + 1;
        picture.MoveTo(x0, y0);
        const int stepY = (endY - y0) / segments;
        const int stepX = (endX - x0) / segments;
        for (int j = 1; j < segments; ++j) {
            const int y = y0 + stepY * j + NextRandom(std::abs(j / 2 * stepY));
            const int x = x0 + stepX * j + NextRandom(std::abs(j / 2 * stepX));
            picture.LineTo(x, y);
        }
        picture.LineTo(endX, endY);
        if (!tool.letEventsRun())
            return false;
    }
    return true;
}

} // namespace Hammer
