#include "TSpeedButton.h"

#include "ButtonFace.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TSpeedButton::TSpeedButton(QWidget* parent, QPoint position, const QString& hint, const QIcon& glyph)
    : QToolButton(parent)
{
    setGeometry(QRect(position, Size));
    setToolTip(hint);
    setIcon(glyph);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::setGroup(int groupIndex, bool allowAllUp)
{
    m_groupIndex = groupIndex;
    m_allowAllUp = allowAllUp;
    setCheckable(groupIndex != 0);
}

void TSpeedButton::nextCheckState()
{
    if (isChecked()) {
        if (m_allowAllUp)
            setChecked(false);
        return;
    }
    const auto siblings = parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (TSpeedButton* sibling : siblings) {
        if (sibling != this && sibling->m_groupIndex == m_groupIndex)
            sibling->setChecked(false);
    }
    setChecked(true);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Taking the right press makes the release come here too.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (rect().contains(event->position().toPoint()))
            emit rightReleased(event->globalPosition().toPoint());
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted in the device's own pixels, from the ratio the painter scales
    // by (the screen's, or that of a picture the button is drawn into): an
    // edge of a logical pixel would fall between device pixels at 150 % and
    // be smeared. A line of the bevel, and the glyph's step when pressed, is
    // as many whole device pixels as fit in a logical one.
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    const int line = qMax(1, int(std::floor(ratio + 1e-6)));
    const QRectF mapped = toDevice.mapRect(QRectF(rect()));
    const QRect bounds(QPoint(qRound(mapped.left()), qRound(mapped.top())),
        QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
    painter.setWorldTransform(toDevice.inverted());

    const bool down = isDown() || isChecked();
    const ButtonState state = isChecked() ? ButtonState::Latched : down ? ButtonState::Held : ButtonState::Up;
    paintButtonFace(painter, bounds, line, state, palette().color(QPalette::Button));

    // The glyph comes at the device's size from the copies made for each
    // common scale, so it is drawn pixel for pixel.
    QPixmap glyph = icon().pixmap(iconSize(), ratio, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    glyph.setDevicePixelRatio(1);
    QPoint at = bounds.topLeft()
        + QPoint((bounds.width() - glyph.width()) / 2, (bounds.height() - glyph.height()) / 2);
    if (down)
        at += QPoint(line, line);
    painter.drawPixmap(at, glyph);
}
