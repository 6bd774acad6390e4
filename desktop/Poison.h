#pragma once

#include "platform/Canvas.h"
#include "sound/Sound.h"

#include <QSize>

#include <functional>

// Poison gas: tens of thousands of short fat strokes at random places build
// up a cloud while a hiss loops, then the whole picture takes the colour.
namespace Poison {

struct Run {
    // The colour, read at the start and again for the final fill.
    const TColor& poisonColor;
    // The size of the control showing the picture, read afresh for every stroke.
    std::function<QSize()> area;
    // Lets pending events run; false when the window went away meanwhile.
    std::function<bool()> letEventsRun;
};

// False when the run was cut short because the window went away.
bool SpreadPoison(Canvas& picture, Sounds& sounds, const Run& run);

} // namespace Poison
