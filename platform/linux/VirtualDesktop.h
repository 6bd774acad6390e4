#pragma once

#include <QString>

// How to start this very program on a virtual desktop with a window
// manager, as a command a user can paste: the checkout's tools/run.sh
// --headless for a build in a checkout, Xvfb with openbox for an installed
// copy.
QString virtualDesktopAdvice();
