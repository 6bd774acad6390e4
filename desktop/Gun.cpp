#include "Gun.h"

const QList<QPoint> Gun::Hole = {
    { 0, 10 }, { 3, 5 }, { 8, 6 }, { 6, 1 }, { 10, -3 }, { 5, -4 }, { 4, -10 },
    { 0, -7 }, { -4, -10 }, { -5, -4 }, { -10, -3 }, { -6, 1 }, { -8, 6 }, { -3, 5 },
};

void Gun::FireGun(Canvas& picture, Sounds& sounds, int x, int y)
{
    if (TimerGun.Enabled())
        return;
    sounds.PlayOnce(QStringLiteral("gun.wav"));
    picture.Pen.Color = clBlack;
    picture.Pen.Width = 1;
    picture.Brush.Color = clBlack;
    picture.Brush.Style = BrushStyle::Solid;
    QList<QPoint> hole = Hole;
    for (QPoint& point : hole)
        point += QPoint(x, y);
    picture.Polygon(hole);
    TimerGun.setEnabled(true);
}
