#pragma once

#include "Canvas.h"

#include <QWidget>

#include <memory>

// An image control: shows its picture unscaled from the top-left corner and
// paints the rest in its window colour. The picture does not exist until its
// canvas is first asked for; it is then made with the control's size at that
// moment, white, and keeps that size.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    Canvas& canvas();
    bool hasPicture() const { return m_canvas != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Canvas> m_canvas;
};
