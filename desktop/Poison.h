#pragma once

#include "ToolContext.h"

// Poison gas: tens of thousands of short fat strokes at random places build
// up a cloud while a hiss loops, then the whole picture takes the colour.
namespace Poison {

// `color` is read at the start and again for the final fill. False when the
// run was cut short because the surface went away.
bool SpreadPoison(const ToolContext& tool, const TColor& color);

} // namespace Poison
