#include "EventWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

void runEventsUntil(const std::function<bool()>& done, QDeadlineTimer deadline)
{
    QCoreApplication::processEvents();
    // Waiting for more events needs one to come at the deadline at the
    // latest: the timer's. A coarse one, a few milliseconds late at the most,
    // which no wait here minds: on Windows a precise timer of less than 20 ms
    // is a multimedia timer, and under Wine one now and then never woke the
    // wait, which then lasted for ever.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::CoarseTimer);
    while (!done() && !deadline.hasExpired()) {
        if (!wake.isActive() && !deadline.isForever())
            wake.start(std::max<qint64>(deadline.remainingTime(), 1));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
