#include "platform/Session.h"

// Windows has one window system, its own: no Wayland, nothing to choose.

bool isWaylandSession()
{
    return false;
}

QString chooseWindowSystem()
{
    return {};
}

bool onXWayland()
{
    return false;
}
