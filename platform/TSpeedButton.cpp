/*
 * Adds group behaviour and a right-click signal to a tool button. A left click goes through
 * QToolButton, which calls nextCheckState before it emits clicked; right presses and releases are
 * handled here and never reach the base class.
 */
#include "TSpeedButton.h"

#include <QMouseEvent>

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
        // Without m_allowAllUp the down button stays down, so a click cannot leave the group
        // empty.
        if (m_allowAllUp)
            setChecked(false);
        return;
    }
    // A group reaches only as far as the direct children of one parent.
    const auto siblings = parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (TSpeedButton* sibling : siblings) {
        // Buttons of group 0 come through here too, but setChecked does nothing to a button that
        // is not checkable.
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
        // Dragging off the button before letting go cancels the right click.
        if (rect().contains(event->position().toPoint()))
            emit rightReleased(event->globalPosition().toPoint());
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}
