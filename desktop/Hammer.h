#pragma once

#include "ToolContext.h"

#include <QPoint>

// A hammer blow: four to ten thin black jagged cracks from the press point,
// each ending 100 pixels away in a random direction, drawn crack by crack,
// with events let run between cracks.
namespace Hammer {

// False when the blow was cut short because the surface went away.
bool HammerBlow(const ToolContext& tool, QPoint at);

} // namespace Hammer
