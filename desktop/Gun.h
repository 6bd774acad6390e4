#pragma once

#include "platform/Canvas.h"
#include "platform/TTimer.h"
#include "sound/Sound.h"

#include <QList>
#include <QPoint>

// The machine gun: a black seven-spiked bullet hole per shot, at most one
// shot per timer period; a shot that comes while the timer runs is dropped.
class Gun {
public:
    static constexpr int RearmIntervalMs = 20;
    // The hole's outline around the shot point: spikes and the notches
    // between them, in drawing order.
    static const QList<QPoint> Hole;

    Gun() { TimerGun.setSingleShot(true); }

    void FireGun(Canvas& picture, Sounds& sounds, int x, int y);

    TTimer TimerGun { RearmIntervalMs };
};
