#include "TImage.h"

#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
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
