#include "TImage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TImage::~TImage() = default;

Canvas& TImage::canvas()
{
    if (!m_canvas) {
        m_canvas = std::make_unique<Canvas>(size());
        m_canvas->setTouchedHandler([this](const QRect& rect) { update(rect); });
    }
    return *m_canvas;
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRegion uncovered = event->region();
    if (m_canvas) {
        const QImage& picture = m_canvas->image();
        const QRegion covered = event->region() & picture.rect();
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
    emit MouseDown(event->button(), shiftStateOf(*event), at.x(), at.y());
}

// The second press of a double click is a press like any other.
void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(shiftStateOf(*event), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseUp(event->button(), shiftStateOf(*event), at.x(), at.y());
}
