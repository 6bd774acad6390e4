#pragma once

#include "Canvas.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

// An image control: shows its picture unscaled from the top-left corner, one
// picture pixel on each device pixel, and paints the rest in its window
// colour; reports presses, moves and releases in logical picture coordinates
// (a press holds the pointer until release, so points may lie outside the
// picture). The picture does not exist until its canvas is first asked for;
// it is then made white with the control's size and device pixel ratio at
// that moment, and keeps them until it is fitted anew.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    Canvas& canvas();
    // Makes the picture fit the control at the given device pixel ratio: a
    // picture of another size or ratio starts white again.
    void fitCanvas(qreal devicePixelRatio);

signals:
    // `held`: the buttons down after the event.
    void MouseDown(Qt::MouseButton button, Qt::MouseButtons held, int x, int y);
    void MouseMove(Qt::MouseButtons held, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::MouseButtons held, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintDevicePixels(QPainter& painter, const QRegion& logical);
    void pictureTouched(const QRect& rect);
    void repaintTouched();

    std::unique_ptr<Canvas> m_canvas;
    // A tool that draws faster than the screen refreshes would otherwise
    // repaint pictures no one sees: what it touches is gathered and repainted
    // once per refresh on average, or less often when a repaint costs more,
    // and always after the last touch. A touch that finds no repaint due
    // is painted as soon as the step that made it returns to the event
    // loop, so a drag shows each move as it comes, and no step is seen
    // half done.
    QRect m_touched;
    QTimer m_repaintTimer;
    QElapsedTimer m_clock;
    // When the next repaint may come by the refresh rate and by the cost of
    // the last one, on m_clock.
    qint64 m_refreshDueNs = 0;
    qint64 m_costDueNs = 0;
};
