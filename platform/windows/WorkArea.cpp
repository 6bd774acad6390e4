#include "platform/WorkArea.h"

#include <QScreen>

// Qt reads each monitor's work area from Windows (GetMonitorInfo), which
// leaves out the taskbar on whichever edge and monitor it stands, and any
// application bar.
QRect workArea(const QScreen& screen)
{
    return screen.availableGeometry();
}
