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
