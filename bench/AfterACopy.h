#pragma once

#include "Measure.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"

#include <chrono>

namespace Measure {

// Shows the palette and copies the desktop once, without the copy's wait,
// as the user's first click would.
inline void showAfterACopy(TMenuForm& palette)
{
    Surfaces::setSettleTime(std::chrono::milliseconds(0));
    palette.show();
    waitUntilShown(&palette);
    palette.BTNLoadClick();
    waitUntilShown(FrmDeskTop);
}

} // namespace Measure
