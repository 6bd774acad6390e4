#pragma once

#include <QRect>

// The part of the primary screen that panels and taskbars leave free, in
// logical pixels.
QRect primaryWorkArea();
