#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

// Qt reads each monitor's work area from Windows, which leaves out the
// taskbar on whichever edge and monitor it stands, and any application bar.
QRect primaryWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
