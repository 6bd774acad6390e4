#include "Struts.h"

#include <algorithm>

namespace {

// Whether a strut's stretch along its edge, from `start` to `end`, meets the
// monitor's stretch from `from` to `to`.
bool meets(uint32_t start, uint32_t end, int from, int to)
{
    return qint64(start) <= to && qint64(end) >= from;
}

} // namespace

QRect freeArea(QRect monitor, const std::vector<Strut>& struts, QSize root)
{
    // A strip reserved from the root window's edge counts where its inner
    // edge falls inside the monitor. One that covers the monitor whole
    // belongs to a panel on a monitor beyond it, since a strut can only be
    // measured from the root window's edge. Worked out in 64 bits, so that
    // no number a panel gives can wrap.
    qint64 left = monitor.left();
    qint64 right = monitor.right();
    qint64 top = monitor.top();
    qint64 bottom = monitor.bottom();
    const auto inside = [](qint64 edge, int from, int to) { return edge > from && edge <= to; };
    for (const Strut& strut : struts) {
        const auto& v = strut.values;
        const qint64 leftEnds = v[0];
        const qint64 rightStarts = root.width() - qint64(v[1]);
        const qint64 topEnds = v[2];
        const qint64 bottomStarts = root.height() - qint64(v[3]);
        if (v[0] > 0 && meets(v[4], v[5], monitor.top(), monitor.bottom()) && inside(leftEnds, monitor.left(), monitor.right()))
            left = std::max(left, leftEnds);
        if (v[1] > 0 && meets(v[6], v[7], monitor.top(), monitor.bottom()) && inside(rightStarts, monitor.left(), monitor.right()))
            right = std::min(right, rightStarts - 1);
        if (v[2] > 0 && meets(v[8], v[9], monitor.left(), monitor.right()) && inside(topEnds, monitor.top(), monitor.bottom()))
            top = std::max(top, topEnds);
        if (v[3] > 0 && meets(v[10], v[11], monitor.left(), monitor.right()) && inside(bottomStarts, monitor.top(), monitor.bottom()))
            bottom = std::min(bottom, bottomStarts - 1);
    }
    if (left > right || top > bottom)
        return {};
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

QRect ownWorkArea(QRect monitor, const std::vector<QRect>& workAreas)
{
    QRect own;
    for (const QRect& area : workAreas) {
        const QRect shared = monitor & area;
        if (qint64(shared.width()) * shared.height() > qint64(own.width()) * own.height())
            own = shared;
    }
    return own;
}
