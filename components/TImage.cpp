#include "TImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, &TImage::repaintTouched);
    m_clock.start();
}

TImage::~TImage() = default;

Canvas& TImage::canvas()
{
    if (!m_canvas)
        fitCanvas(devicePixelRatioF());
    return *m_canvas;
}

void TImage::fitCanvas(qreal devicePixelRatio)
{
    if (m_canvas) {
        m_canvas->resize(size(), devicePixelRatio);
        return;
    }
    m_canvas = std::make_unique<Canvas>(size(), devicePixelRatio);
    m_canvas->setTouchedHandler([this](const QRect& rect) { pictureTouched(rect); });
}

void TImage::pictureTouched(const QRect& rect)
{
    m_touched |= rect;
    if (m_repaintTimer.isActive())
        return;
    // Even a repaint that is due waits until the step that touched the
    // picture hands back to the event loop, which it does within
    // microseconds: a step may touch the same pixels more than once (the
    // bomb restores the background, then lays the next frame over it), and
    // the screen must show only what the step left.
    const qint64 waitNs = std::max(m_refreshDueNs, m_costDueNs) - m_clock.nsecsElapsed();
    m_repaintTimer.start(waitNs <= 0 ? 0 : int((waitNs + 999'999) / 1'000'000));
}

void TImage::repaintTouched()
{
    // Painted and sent to the screen at once, so that its cost is known: a
    // repaint that takes longer than a sixteenth of a refresh (a huge picture
    // touched all over) waits sixteen times its cost before the next. The X
    // server's copy of the pixels and the caches they flush cost about twice
    // again what is measured here, so showing the picture stays under a
    // fifth of the tool's time at any size.
    const qint64 startNs = m_clock.nsecsElapsed();
    repaint(m_touched);
    m_touched = QRect();
    m_costDueNs = startNs + 16 * (m_clock.nsecsElapsed() - startNs);
    // One repaint a refresh on average, with a refresh of credit: a touch
    // that comes a refresh or more after the one before paints at once
    // wherever the two fall between refreshes, while a stream of touches is
    // repainted once a refresh.
    const QScreen* shownOn = screen();
    const qreal refreshRate = shownOn && shownOn->refreshRate() > 0 ? shownOn->refreshRate() : 60;
    m_refreshDueNs = std::max(startNs, m_refreshDueNs + qRound64(1e9 / refreshRate));
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion uncovered = event->region();
    if (m_canvas) {
        const QRegion covered = event->region() & QRect(QPoint(0, 0), m_canvas->size());
        paintDevicePixels(painter, covered);
        uncovered -= covered;
    }
    for (const QRect& rect : uncovered)
        painter.fillRect(rect, palette().window());
}

// One picture pixel on each device pixel. The painter works in device pixels
// for it: at a fractional ratio, logical coordinates would land between
// device pixels and the painter would resample the picture.
void TImage::paintDevicePixels(QPainter& painter, const QRegion& logical)
{
    const QImage& picture = m_canvas->image();
    const qreal ratio = picture.devicePixelRatio();
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    for (const QRect& rect : logical) {
        // A pixel more all round covers the device pixels that the logical
        // rectangle only partly covers; the paint event's clip keeps the
        // rest as it was.
        const QRect pixels = deviceRect(rect, ratio).adjusted(-1, -1, 1, 1) & picture.rect();
        painter.drawImage(QRectF(pixels), picture, QRectF(pixels));
    }
    painter.restore();
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->buttons(), at.x(), at.y());
}

// The second press of a double click is a press like any other.
void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(event->buttons(), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseUp(event->button(), event->buttons(), at.x(), at.y());
}
