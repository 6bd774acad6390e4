#pragma once

#include "ToolContext.h"

#include <QPoint>

// The knife cuts on release: a black half-ellipse with a red outline whose
// straight side runs along the drag, on the side reached by turning
// counter-clockwise from the press point.
namespace Knife {

// The press: the pen goes down where the cut starts.
void press(const ToolContext& tool, QPoint at);
void cut(const ToolContext& tool, QPoint from, QPoint to);

} // namespace Knife
