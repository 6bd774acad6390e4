/*
 * Paints a canvas's picture at its own size and passes mouse input on as signals. Changes to the
 * picture arrive as rectangles, which are gathered into one and handed to Qt's update about once
 * per screen refresh at the most, so that many small drawing steps share one repaint.
 */
#include "TImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    // Qt then no longer clears the background, so paintEvent has to fill the whole exposed region
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, &TImage::repaintTouched);
}

TImage::~TImage() = default;

Canvas& TImage::canvas()
{
    if (!m_canvas) {
        m_canvas = std::make_unique<Canvas>(size());
        m_canvas->setTouchedHandler([this](const QRect& rect) { pictureTouched(rect); });
    }
    return *m_canvas;
}

void TImage::pictureTouched(const QRect& rect)
{
    m_touched |= rect;
    if (m_repaintTimer.isActive())
        return;
    const QScreen* shownOn = screen();
    // At 60 Hz this is 17 ms: a touch 5 ms after the last repaint waits 12 ms more, and touches in
    // the meantime only widen m_touched. The very first touch counts as a full interval late and
    // goes out at once.
    const int refreshMs = qMax(1, qRound(1000.0 / (shownOn && shownOn->refreshRate() > 0 ? shownOn->refreshRate() : 60)));
    const qint64 sinceRepaint = m_sinceRepaint.isValid() ? m_sinceRepaint.elapsed() : refreshMs;
    if (sinceRepaint >= refreshMs)
        repaintTouched();
    else
        m_repaintTimer.start(int(refreshMs - sinceRepaint));
}

void TImage::repaintTouched()
{
    update(m_touched);
    m_touched = QRect();
    m_sinceRepaint.start();
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion uncovered = event->region();
    if (m_canvas) {
        const QImage& picture = m_canvas->image();
        const QRegion covered = event->region() & picture.rect();
        // Source and target are the same rectangle, which keeps the picture unscaled.
        for (const QRect& rect : covered)
            painter.drawImage(rect, picture, rect);
        uncovered -= covered;
    }
    for (const QRect& rect : uncovered)
        painter.fillRect(rect, palette().window());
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
