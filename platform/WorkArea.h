#pragma once

#include <QRect>

class QScreen;

// The part of the monitor that panels and taskbars leave free, in logical
// pixels.
QRect workArea(const QScreen& screen);
