#pragma once

#include "ToolContext.h"
#include "components/TTimer.h"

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

    void FireGun(const ToolContext& tool, QPoint at);
    // A shot where a drag has got to, then events are let run, so that a
    // long drag does not hold everything else up. False when the surface went
    // away meanwhile.
    bool FireGunAlongDrag(const ToolContext& tool, QPoint at);

    TTimer TimerGun { RearmIntervalMs };
};
