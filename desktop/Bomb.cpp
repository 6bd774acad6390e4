/*
 * Saves the background at the press into slot 0 of the frame list, in place of BM0, and ANDs frame
 * 1 onto the picture; each timer tick then restores slot 0 before ANDing the next frame.
 */
#include "Bomb.h"

#include "assets/Pictures.h"

void Bomb::LoadBombFrames()
{
    for (int n = 0;; ++n) {
        const QImage frame = Pictures::loadBitmap(QStringLiteral("BM%1").arg(n));
        if (frame.isNull())
            break;
        ImgListBomb.Add(frame, clWhite);
    }
    TimerBomb.Tag = 0;
}

void Bomb::ExplodeBomb(const ToolContext& tool, QPoint at)
{
    Canvas& picture = tool.picture;
    // Held until the last tick, since another press would overwrite BombX, BombY and slot 0 while
    // the ticks still use them.
    tool.setBusy(true);
    BombX = at.x();
    BombY = at.y();
    tool.sounds.PlayOnce(tool.sound);
    // What lies under the explosion, in the picture's device pixels; past
    // the picture's edge it stays white.
    Canvas background(ImgListBomb.imageSize(), picture.devicePixelRatio());
    background.CopyRect(frameRect(), picture, area());
    ImgListBomb.Replace(0, background.image(), clWhite);

    QImage frame = background.image();
    ImgListBomb.Draw(1, frame);
    picture.CopyMode = cmSrcAnd;
    picture.CopyRect(area(), frame, frameRect());
    TimerBomb.Tag = 1;
    TimerBomb.setEnabled(true);
}

void Bomb::TimerBombTimer(const ToolContext& tool)
{
    Canvas& picture = tool.picture;
    const int n = TimerBomb.Tag + 1;
    TimerBomb.Tag = n;
    // With eight frames the ticks show 2 to 7; the seventh, about 1400 ms after the press, finds n
    // = 8 and ends the run, leaving frame 7 in the picture.
    if (n < ImgListBomb.Count()) {
        QImage frame;
        ImgListBomb.Draw(0, frame);
        picture.CopyMode = cmSrcCopy;
        picture.CopyRect(area(), frame, frameRect());
        ImgListBomb.Draw(n, frame);
        picture.CopyMode = cmSrcAnd;
        picture.CopyRect(area(), frame, frameRect());
    } else {
        TimerBomb.Tag = 0;
        TimerBomb.setEnabled(false);
        tool.setBusy(false);
    }
}
