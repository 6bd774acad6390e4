#pragma once

#include "desktop/ToolContext.h"

#include <functional>

// A tool's world made of a bare picture: the view is the picture's size, the
// tool's hold on the surface is remembered in `busy`, and letting events run
// does what `letEventsRun` says (nothing, and the surface stays, unless a
// test says otherwise).
class BareTool {
public:
    BareTool(Canvas& picture, Sounds& sounds)
        : context { picture, sounds, [&picture] { return picture.size(); }, [this] { return letEventsRun(); },
            [this](bool holding) { busy = holding; } }
    {
    }
    BareTool(const BareTool&) = delete;
    BareTool& operator=(const BareTool&) = delete;

    bool busy = false;
    std::function<bool()> letEventsRun = [] { return true; };
    ToolContext context;
};
