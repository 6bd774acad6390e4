#include "EventWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

void runEventsUntil(const std::function<bool()>& done, QDeadlineTimer deadline)
{
    QCoreApplication::processEvents();
    // Waiting for more events needs one to come at the deadline at the
    // latest: the timer's.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done() && !deadline.hasExpired()) {
        if (!wake.isActive() && !deadline.isForever())
            wake.start(std::max<qint64>(deadline.remainingTime(), 1));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
