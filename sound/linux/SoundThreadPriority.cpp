#include "sound/SoundThreadPriority.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Above every ordinary thread, below the sound servers' own (PulseAudio's
// at 5, PipeWire's at 83 and more), so that the server is never held up by
// the client that feeds it.
constexpr int Priority = 4;
// The most processor time the thread may take without sleeping before the
// kernel stops the program, so that a fault in it cannot take a processor
// for good. RealtimeKit's own bound; it grants nothing to a process
// without one at most as long as its own.
constexpr rlim_t LongestRun = 200'000; // µs
// How long RealtimeKit may take to answer.
constexpr int AnswerTime = 1000; // ms

// Bounds how long a real-time thread of the process may run without
// sleeping to `microseconds`, unless it is bounded more already.
bool boundRunning(rlim_t microseconds)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_RTTIME, &limit) < 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= microseconds)
        return true;
    limit.rlim_cur = limit.rlim_max = microseconds;
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool scheduleDirectly(int priority)
{
    sched_param parameters {};
    parameters.sched_priority = priority;
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters) == 0;
}

// RealtimeKit on the system bus, which grants real-time scheduling to the
// threads of a user's programs where the user may not set it.
const QString Service = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString Path = QStringLiteral("/org/freedesktop/RealtimeKit1");

QVariant property(const QDBusConnection& bus, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Service << name;
    const QDBusMessage answer = bus.call(get, QDBus::Block, AnswerTime);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    return answer.arguments().constFirst().value<QDBusVariant>().variant();
}

bool askRealtimeKit()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    bool known = false;
    const int most = property(bus, QStringLiteral("MaxRealtimePriority")).toInt(&known);
    if (!known || most < 1)
        return false;
    const qlonglong longest = property(bus, QStringLiteral("RTTimeUSecMax")).toLongLong(&known);
    if (!known || longest <= 0 || !boundRunning(std::min(LongestRun, rlim_t(longest))))
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("MakeThreadRealtimeWithPID"));
    ask << quint64(getpid()) << quint64(gettid()) << quint32(std::min(Priority, most));
    return bus.call(ask, QDBus::Block, AnswerTime).type() == QDBusMessage::ReplyMessage;
}

QString ask()
{
    // The kernel's own bound first: it stays however the thread is granted.
    if (!boundRunning(LongestRun))
        return {};
    rlimit allowed {};
    if (scheduleDirectly(Priority)
        || (getrlimit(RLIMIT_RTPRIO, &allowed) == 0 && allowed.rlim_cur > 0 && allowed.rlim_cur < rlim_t(Priority)
            && scheduleDirectly(int(allowed.rlim_cur))))
        return QStringLiteral("the kernel");
    if (askRealtimeKit())
        return QStringLiteral("RealtimeKit");
    return {};
}

} // namespace

// Real-time scheduling is the thread's own and ends with it: there is
// nothing to give back.
struct SoundThreadPriority::Grant {
    QString by;
};

SoundThreadPriority::SoundThreadPriority()
    : m_grant(new Grant { ask() })
{
}

SoundThreadPriority::~SoundThreadPriority() = default;

QString SoundThreadPriority::grantedBy() const
{
    return m_grant->by;
}
