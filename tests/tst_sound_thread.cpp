#include "PrivateBus.h"
#include "SaidLines.h"
#include "SinkRecorder.h"

#include "sound/Sound.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

// The thread that feeds the sound server runs before ordinary threads, so
// that a machine kept busy by other programs does not break the sounds up:
// set by the kernel where the process may set it, else granted by
// RealtimeKit, here one of the suite's own on a private system bus. Runs
// with a private PulseAudio server whose output is a null sink (see
// pulse-session.sh).
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);
// What the client library calls the thread of its loop, which feeds the
// server.
const QString FeedingThread = QStringLiteral("threaded-ml");
// The priority that PulseAudio's own threads run at: the client must stay
// below it.
constexpr int ServerPriority = 5;
// RealtimeKit's own bound on a real-time thread's run without sleeping.
constexpr rlim_t RealtimeKitLongestRun = 200'000;


QString threadName(qint64 thread)
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(thread));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// The threads of this process that run with real-time scheduling.
std::vector<pid_t> realtimeThreads()
{
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto thread = pid_t(entry.toInt());
        const int policy = sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
        if (policy == SCHED_FIFO || policy == SCHED_RR)
            found.push_back(thread);
    }
    return found;
}

rlim_t longestRealtimeRun()
{
    rlimit limit {};
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit.rlim_max;
}

// Whether a thread of this process may make itself real-time.
bool mayScheduleItself()
{
    bool may = false;
    std::thread([&may] {
        sched_param parameters {};
        parameters.sched_priority = 1;
        may = sched_setscheduler(0, SCHED_FIFO, &parameters) == 0;
    }).join();
    return may;
}

// Whether the shot is heard within a second or two.
bool shotIsHeard(SoundPlayer& player)
{
    Recorder recorder;
    if (!recorder.waitUntilFlowing())
        return false;
    player.PlayOnce(QStringLiteral("gun.wav"));
    const QByteArray recorded = recorder.record(1500);
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    for (qsizetype i = 0; i < recorded.size() / 2; ++i) {
        if (std::abs(samples[i]) > 1000)
            return true;
    }
    return false;
}

// RealtimeKit as the suite offers it: its highest priority, its bound on a
// real-time thread's run without sleeping, and whether it grants what it is
// asked. It records each request, with the bound that the process had set
// on itself when it asked.
class FakeRealtimeKit : public QDBusVirtualObject {
public:
    struct Offer {
        int mostPriority = 0;
        qlonglong longestRun = 0;
        bool grants = false;
    };
    struct Request {
        quint64 process = 0;
        quint64 thread = 0;
        quint32 priority = 0;
        rlim_t longestRun = 0;
    };

    FakeRealtimeKit(const QString& address, Offer offer)
        : m_offer(offer)
        , m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake RealtimeKit")))
    {
        m_bus.registerService(Service);
        m_bus.registerVirtualObject(Path, this);
    }
    ~FakeRealtimeKit() override { m_bus.unregisterObject(Path); }

    std::vector<Request> requests() const
    {
        const std::lock_guard lock(m_lock);
        return m_requests;
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")
            && message.member() == QLatin1String("Get") && message.arguments().value(0).toString() == Service) {
            const QString name = message.arguments().value(1).toString();
            QVariant value;
            if (name == QLatin1String("MaxRealtimePriority"))
                value = QVariant::fromValue(qint32(m_offer.mostPriority));
            else if (name == QLatin1String("RTTimeUSecMax"))
                value = QVariant::fromValue(qint64(m_offer.longestRun));
            else
                return false;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.interface() == Service && message.member() == QLatin1String("MakeThreadRealtimeWithPID")
            && message.signature() == QLatin1String("ttu")) {
            {
                const std::lock_guard lock(m_lock);
                m_requests.push_back({ message.arguments()[0].toULongLong(), message.arguments()[1].toULongLong(),
                    message.arguments()[2].toUInt(), longestRealtimeRun() });
            }
            connection.send(m_offer.grants
                    ? message.createReply()
                    : message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not for this user")));
            return true;
        }
        return false;
    }

private:
    const QString Service = QStringLiteral("org.freedesktop.RealtimeKit1");
    const QString Path = QStringLiteral("/org/freedesktop/RealtimeKit1");
    const Offer m_offer;
    QDBusConnection m_bus;
    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
};

} // namespace

class TestSoundThread : public QObject {
    Q_OBJECT

    void requireSoundServer()
    {
        if (qEnvironmentVariableIsSet("GUSHARIN_TEST_NO_PULSE"))
            QSKIP(qPrintable("no sound server here: " + qEnvironmentVariable("GUSHARIN_TEST_NO_PULSE")));
    }

private slots:

    // Where the process may set real-time scheduling itself, as root or
    // with RLIMIT_RTPRIO, the feeding thread is set so, and only it, below
    // the server, with the kernel bounding its run.
    void theKernelSchedulesIt()
    {
        requireSoundServer();
        if (!mayScheduleItself())
            QSKIP("this process may not set real-time scheduling itself; realtimeKitIsAsked asks for it");
        SoundPlayer player({ Built });
        QTRY_VERIFY_WITH_TIMEOUT(player.hasLoaded(), 10000);
        QVERIFY(player.isLoaded(QStringLiteral("gun.wav")));

        const std::vector<pid_t> threads = realtimeThreads();
        QCOMPARE(threads.size(), size_t(1));
        QCOMPARE(threadName(threads[0]), FeedingThread);
        QVERIFY(sched_getscheduler(threads[0]) & SCHED_RESET_ON_FORK);
        sched_param parameters {};
        QCOMPARE(sched_getparam(threads[0], &parameters), 0);
        QVERIFY2(parameters.sched_priority >= 1 && parameters.sched_priority < ServerPriority,
            qPrintable(QString::number(parameters.sched_priority)));
        QVERIFY(longestRealtimeRun() <= RealtimeKitLongestRun);
        QVERIFY(shotIsHeard(player));
    }

    // Without the right to set it, RealtimeKit is asked for the feeding
    // thread, within what it offers, with the process's bound set first as
    // it demands. Refused or not offered, the sounds play all the same, and
    // nothing is said. Each row runs in a process of its own without the
    // right, on a private system bus with the suite's RealtimeKit.
    void realtimeKitIsAsked_data()
    {
        QTest::addColumn<int>("mostPriority");
        QTest::addColumn<qlonglong>("longestRun");
        QTest::addColumn<bool>("grants");
        QTest::addColumn<int>("askedPriority");
        QTest::newRow("granted") << 20 << 200'000LL << true << 4;
        QTest::newRow("granted up to priority 2") << 2 << 200'000LL << true << 2;
        QTest::newRow("granted a shorter run") << 20 << 50'000LL << true << 4;
        QTest::newRow("refused") << 20 << 200'000LL << false << 4;
        QTest::newRow("not offered") << 0 << 200'000LL << true << 0;
    }

    void realtimeKitIsAsked()
    {
        QFETCH(int, mostPriority);
        QFETCH(qlonglong, longestRun);
        QFETCH(bool, grants);
        requireSoundServer();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GUSHARIN_TEST_REALTIMEKIT",
            QStringLiteral("%1 %2 %3").arg(mostPriority).arg(longestRun).arg(grants ? 1 : 0));
        child.setProcessEnvironment(environment);
        const QStringList suite { QCoreApplication::applicationFilePath(),
            QStringLiteral("askedOfRealtimeKit:%1").arg(QTest::currentDataTag()) };
        // Root may set any priority: the child runs without that right.
        const QStringList withoutTheRight = geteuid() == 0
            ? QStringList { "setpriv", "--bounding-set=-sys_nice", "--inh-caps=-sys_nice", "--" }
            : QStringList {};
        const QStringList command = withoutTheRight + QStringList { "prlimit", "--rtprio=0", "--" } + suite;
        child.start(command.first(), command.mid(1));
        const bool finished = child.waitForFinished(60000);
        const QString output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(finished, "it hangs");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    }

    void askedOfRealtimeKit_data() { realtimeKitIsAsked_data(); }

    void askedOfRealtimeKit()
    {
        QFETCH(int, mostPriority);
        QFETCH(qlonglong, longestRun);
        QFETCH(bool, grants);
        QFETCH(int, askedPriority);
        const QStringList offer = qEnvironmentVariable("GUSHARIN_TEST_REALTIMEKIT").split(' ');
        if (offer.size() != 3)
            QSKIP("runs in a process of its own, from realtimeKitIsAsked");
        if (mayScheduleItself())
            QFAIL("still allowed to set real-time scheduling");
        const PrivateBus bus(QStringLiteral(GUSHARIN_BUS_CONFIGURATION));
        QVERIFY(!bus.address.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toUtf8());
        const FakeRealtimeKit realtimeKit(bus.address, { mostPriority, longestRun, grants });

        SaidLines said;
        SoundPlayer player({ Built });
        QTRY_VERIFY_WITH_TIMEOUT(player.hasLoaded(), 10000);
        QVERIFY(shotIsHeard(player));
        QCOMPARE(said.lines, QStringList());

        const std::vector<FakeRealtimeKit::Request> requests = realtimeKit.requests();
        if (askedPriority == 0) {
            QCOMPARE(requests.size(), size_t(0));
            return;
        }
        QCOMPARE(requests.size(), size_t(1));
        const FakeRealtimeKit::Request& request = requests[0];
        QCOMPARE(request.process, quint64(getpid()));
        QCOMPARE(threadName(qint64(request.thread)), FeedingThread);
        QCOMPARE(request.priority, quint32(askedPriority));
        QVERIFY2(request.longestRun <= rlim_t(longestRun), qPrintable(QString::number(request.longestRun)));
        QVERIFY(request.longestRun > 0);
    }
};

QTEST_MAIN(TestSoundThread)
#include "tst_sound_thread.moc"
