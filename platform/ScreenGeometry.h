#pragma once

#include <QRect>

class QScreen;

// Qt keeps each screen's top-left corner in the desktop's device pixels and
// scales what lies beyond it by the screen's device pixel ratio, on X11 and
// on Windows alike: a logical point p of a screen whose corner is c lies at
// device pixel c + (p - c) × ratio.

// The device pixels under `logical`, a rectangle on a screen with the given
// geometry (as Qt gives it) and ratio, each edge rounded to the nearest.
QRect deviceArea(const QRect& screenGeometry, qreal ratio, const QRect& logical);
QRect deviceArea(const QScreen& screen, const QRect& logical);

// The logical rectangle of a screen that covers `device`.
QRect logicalArea(const QRect& screenGeometry, qreal ratio, const QRect& device);
