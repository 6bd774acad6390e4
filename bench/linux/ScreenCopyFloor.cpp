/*
 * Times one run of xwd dumping the root window, process start and exit included, in milliseconds.
 */
#include "bench/ScreenCopyFloor.h"

#include <QElapsedTimer>
#include <QProcess>

const char* const ScreenCopyFloor::Name = "xwd -root";

double ScreenCopyFloor::milliseconds()
{
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("xwd"), { "-root", "-silent", "-out", "/dev/null" });
    return timer.nsecsElapsed() / 1e6;
}
