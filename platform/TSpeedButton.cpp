#include "TSpeedButton.h"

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
