/*
 * A shot first checks the timer, then plays the sound, draws a filled polygon and starts the timer
 * that blocks the next shot.
 */
#include "Gun.h"

const QList<QPoint> Gun::Hole = {
    { 0, 10 }, { 3, 5 }, { 8, 6 }, { 6, 1 }, { 10, -3 }, { 5, -4 }, { 4, -10 },
    { 0, -7 }, { -4, -10 }, { -5, -4 }, { -10, -3 }, { -6, 1 }, { -8, 6 }, { -3, 5 },
};

void Gun::FireGun(const ToolContext& tool, QPoint at)
{
    if (TimerGun.Enabled())
        return;
    Canvas& picture = tool.picture;
    tool.sounds.PlayOnce(tool.sound);
    picture.Pen.Color = clBlack;
    picture.Pen.Width = 1;
    picture.Brush.Color = clBlack;
    picture.Brush.Style = BrushStyle::Solid;
    // The shared offsets stay unchanged; a shot at (100, 50) moves { 3, 5 } to (103, 55).
    QList<QPoint> hole = Hole;
    for (QPoint& point : hole)
        point += at;
    picture.Polygon(hole);
    TimerGun.setEnabled(true);
}

bool Gun::FireGunAlongDrag(const ToolContext& tool, QPoint at)
{
    FireGun(tool, at);
    return tool.letEventsRun();
}
