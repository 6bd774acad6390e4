#pragma once

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

// The peer the crayon is measured against: a minimal scribble widget the
// way Qt's own drawing examples make one. It draws each segment into a
// picture of its own and asks for a repaint of the rectangle it touched;
// a drag with the left button draws, segment by segment.
class ScribblePeer : public QWidget {
public:
    explicit ScribblePeer(const QRect& area)
        : m_picture(area.size(), QImage::Format_RGB32)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(area);
        m_picture.fill(Qt::white);
    }

    void drawSegment(QPoint from, QPoint to)
    {
        QPainter painter(&m_picture);
        painter.setPen(QPen(Qt::red, PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, to);
        update(QRect(from, to).normalized().adjusted(-PenWidth, -PenWidth, PenWidth, PenWidth));
    }

    const QImage& picture() const { return m_picture; }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_last = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!event->buttons().testFlag(Qt::LeftButton))
            return;
        drawSegment(m_last, event->position().toPoint());
        m_last = event->position().toPoint();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), m_picture, event->rect());
    }

private:
    static constexpr int PenWidth = 2;
    QImage m_picture;
    QPoint m_last;
};
