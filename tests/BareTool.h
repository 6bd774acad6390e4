#pragma once

#include "ToolButtonsLookup.h"

#include "desktop/ToolContext.h"

#include <functional>

// The world of the tool the tests call `tool`, made of a bare picture, with
// the tool's sound from the tool table: the view is the picture's size, the
// tool's hold on the surface is remembered in `busy`, and letting events run
// does what `letEventsRun` says (nothing, and the surface stays, unless a
// test says otherwise).
class BareTool {
public:
    BareTool(const QString& tool, Canvas& picture, Sounds& sounds)
        : context { picture, sounds, [&picture] { return picture.size(); }, [this] { return letEventsRun(); },
            [this](bool holding) { busy = holding; }, QString::fromLatin1(toolNamed(tool).sound) }
    {
    }
    BareTool(const BareTool&) = delete;
    BareTool& operator=(const BareTool&) = delete;

    bool busy = false;
    std::function<bool()> letEventsRun = [] { return true; };
    ToolContext context;
};
