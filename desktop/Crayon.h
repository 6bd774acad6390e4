#pragma once

#include "ToolContext.h"

#include <QPoint>

// Freehand lines in the crayon's colour and width while the left button is
// held. The stroke keeps no state of its own: it lives in the picture's pen.
namespace Crayon {

// Takes up the crayon's current width and colour and puts the pen down at
// `at`; nothing is drawn yet.
void beginStroke(const ToolContext& tool, int width, TColor color, QPoint at);

// One straight segment from where the pen is to `to`.
void continueStroke(const ToolContext& tool, QPoint to);

} // namespace Crayon
