#pragma once

#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

// The part of the primary screen that panels leave free, in logical pixels.
// Qt reads the window manager's work area only while there is one monitor;
// with several it gives the whole monitor, so the panels' own reservations
// (struts) are read from the X server then.
QRect primaryWorkArea();

// What one panel reserves along the root window's edges, as its
// _NET_WM_STRUT_PARTIAL gives it: left, right, top, bottom, then the first and
// last pixel of each along its edge.
struct Strut {
    std::array<uint32_t, 12> values {};
};

// `monitor` (root window pixels) less what the struts that reach it reserve;
// empty when they leave nothing.
QRect freeArea(QRect monitor, const std::vector<Strut>& struts, QSize root);
