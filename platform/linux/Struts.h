#pragma once

#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

// What one panel reserves along the root window's edges, as its
// _NET_WM_STRUT_PARTIAL gives it: left, right, top, bottom, then the first and
// last pixel of each along its edge.
struct Strut {
    std::array<uint32_t, 12> values {};
};

// `monitor` (root window pixels) less what the struts that reach it reserve;
// empty when they leave nothing.
QRect freeArea(QRect monitor, const std::vector<Strut>& struts, QSize root);

// Of the work areas a desktop gives each monitor (GNOME's, one rectangle a
// monitor, in root window pixels), the part that lies on `monitor`: the one
// that shares the most with it, cut to it; empty when none meets it.
QRect ownWorkArea(QRect monitor, const std::vector<QRect>& workAreas);
