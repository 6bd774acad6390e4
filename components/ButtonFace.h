#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The face of a speed button as a 1990s desktop drew it, in device pixels:
// two lines of bevel on each side, lit from the top left when raised, the
// same colours swapped when sunken; a button that stays down shows a fine
// checkerboard of white and the face colour inside its bevel.
enum class ButtonState { Up, Held, Latched };

// `bounds` and `line`, the width of one line of the bevel and of one square of
// the checkerboard, are in the painter's own pixels, which it must be set to
// draw in untransformed.
void paintButtonFace(QPainter& painter, const QRect& bounds, int line, ButtonState state, const QColor& face);
