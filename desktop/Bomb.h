#pragma once

#include "ToolContext.h"
#include "components/ImageList.h"
#include "components/TTimer.h"

// The bomb: an eight-frame explosion whose top-left corner is the press
// point, clocked by its own timer, leaving a scorch. Each frame is ANDed over
// the background saved at the press, so white in a frame leaves the picture
// as it was and frames never pile up.
class Bomb {
public:
    static constexpr int FrameIntervalMs = 200;

    // The frames "BM0", "BM1", … up to the first name that does not load.
    void LoadBombFrames();

    void ExplodeBomb(const ToolContext& tool, QPoint at);
    void TimerBombTimer(const ToolContext& tool);

    ImageList ImgListBomb { QSize(32, 32) };
    TTimer TimerBomb { FrameIntervalMs };
    int BombX = 0;
    int BombY = 0;

private:
    QRect area() const { return QRect(QPoint(BombX, BombY), ImgListBomb.imageSize()); }
    QRect frameRect() const { return QRect(QPoint(0, 0), ImgListBomb.imageSize()); }
};
