#pragma once

#include "components/Canvas.h"
#include "sound/Sound.h"

#include <QSize>
#include <QString>

#include <functional>

// What every tool reaches the world through. The surface fills it for its
// own picture; a test fills it for a bare one.
struct ToolContext {
    Canvas& picture;
    Sounds& sounds;
    // The size of the control that shows the picture, read afresh.
    std::function<QSize()> viewSize;
    // Lets pending events run in the middle of a tool's work. False when the
    // surface went away meanwhile: the tool must then return at once without
    // touching the picture again.
    std::function<bool()> letEventsRun;
    // Holds the surface busy while an explosion or a gas run goes on, so
    // that no press starts another over it, and frees it again.
    std::function<void(bool)> setBusy;
    // The sound of the tool at work, as the tool table names it.
    QString sound;
};
