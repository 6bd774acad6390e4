#pragma once

#include "platform/Canvas.h"
#include "sound/Sound.h"

#include <functional>

// A hammer blow: four to ten thin black jagged cracks from the press point,
// each ending 100 pixels away in a random direction, drawn crack by crack.
namespace Hammer {

// Lets pending events run between cracks; false when the picture's window
// went away meanwhile, which ends the blow at once.
using LetEventsRun = std::function<bool()>;

// False when the blow was cut short because the window went away.
bool HammerBlow(Canvas& picture, Sounds& sounds, int x0, int y0, const LetEventsRun& letEventsRun);

} // namespace Hammer
