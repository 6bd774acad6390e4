#pragma once

#include "platform/Canvas.h"
#include "sound/Sound.h"

#include <QPoint>

// The knife cuts on release: a black half-ellipse with a red outline whose
// straight side runs along the drag, on the side reached by turning
// counter-clockwise from the press point.
namespace Knife {

void cut(Canvas& canvas, Sounds& sounds, QPoint from, QPoint to);

} // namespace Knife
