#pragma once

#include <QRect>

// The part of the primary screen that panels leave free, in logical pixels.
// Qt reads the window manager's work area only while there is one monitor;
// with several it gives the whole monitor, so the panels' own reservations
// (struts) are read from the X server then.
QRect primaryWorkArea();
