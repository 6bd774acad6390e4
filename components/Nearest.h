#pragma once

#include <QImage>
#include <QSize>

// Scaling by nearest neighbour, the way pixel art and the desktop's own pixels
// stay sharp on a scaled screen: each target pixel takes the source pixel
// under its centre, so every scale picks its pixels the same way.

// Which of `from` source pixels lies under the centre of target pixel `at`
// of `to`.
inline int nearestSource(int at, int to, int from)
{
    return int((2 * qint64(at) + 1) * from / (2 * qint64(to)));
}

// `picture` scaled to `size`, pixel by pixel.
QImage scaledByNearest(const QImage& picture, QSize size);
