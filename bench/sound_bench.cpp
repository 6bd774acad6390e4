// How long after a tool asks for its sound the sound reaches the speakers,
// against the sound server's own latency measured the same way in the same
// run: the same file written straight to the server by pacat. Run under
// tests/pulse-session.sh, which provides the null sink "null".
#include "Measure.h"
#include "sound/Sound.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace Measure;

namespace {

constexpr int Rate = 44100;
constexpr int Channels = 2;

// Records the sink's monitor and tells when, on the elapsed-time clock, the
// first loud sample arrived.
class Listener {
public:
    explicit Listener(const QElapsedTimer& clock)
        : m_clock(clock)
    {
        // With less latency than this the server leaves out bits of what it
        // plays; the delivery delay it adds is the same for every sound.
        m_recorder.start(QStringLiteral("parec"), { "--raw", "--device=null.monitor", "--format=s16le",
            "--channels=2", "--rate=44100", "--latency-msec=20" });
        m_recorder.waitForStarted();
        // Samples only come as they are played once the server has played
        // out what it rendered ahead before the recorder joined; and the
        // sound before must have died away.
        QElapsedTimer settle;
        settle.start();
        for (qint64 silent = 0; silent < Rate * Channels * 2 / 5;) {
            if (settle.elapsed() > 5000) {
                std::fprintf(stderr, "sound_bench: the recorder hears no silence\n");
                std::exit(1);
            }
            m_recorder.waitForReadyRead(20);
            const QByteArray chunk = m_recorder.readAll();
            silent = firstLoud(chunk) < 0 ? silent + chunk.size() : 0;
        }
    }

    ~Listener()
    {
        m_recorder.terminate();
        m_recorder.waitForFinished();
    }

    // Milliseconds on the clock at which sound was first heard, or -1.
    double waitForSound(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            // pacat's input is written from the event loop: keep it running.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            const double arrived = m_clock.nsecsElapsed() / 1e6;
            const QByteArray chunk = m_recorder.readAll();
            if (const qsizetype loud = firstLoud(chunk); loud >= 0) {
                // The loud sample was played this long before the chunk arrived.
                return arrived - double(chunk.size() / 2 - loud) / Channels / Rate * 1000;
            }
        }
        return -1;
    }

private:
    // The first loud sample in `chunk`, or -1.
    static qsizetype firstLoud(const QByteArray& chunk)
    {
        const auto* samples = reinterpret_cast<const qint16*>(chunk.constData());
        for (qsizetype i = 0; i < chunk.size() / 2; ++i)
            if (std::abs(samples[i]) > 1000)
                return i;
        return -1;
    }

    const QElapsedTimer& m_clock;
    QProcess m_recorder;
};

// The time from `start` to the sound, over several rounds; `prepare` runs
// untimed before each.
double latency(const std::function<void()>& prepare, const std::function<void()>& start, int rounds)
{
    std::vector<double> delays;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        Listener listener(clock);
        const double asked = clock.nsecsElapsed() / 1e6;
        start();
        const double heard = listener.waitForSound(3000);
        if (heard < 0) {
            std::fprintf(stderr, "sound_bench: nothing reached the sink\n");
            std::exit(1);
        }
        delays.push_back(heard - asked);
        QThread::msleep(400);
        QCoreApplication::processEvents();
    }
    return median(delays);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("GUSHARIN_TEST_NO_PULSE")) {
        std::fprintf(stderr, "sound_bench: %s\n", qPrintable(qEnvironmentVariable("GUSHARIN_TEST_NO_PULSE")));
        return 1;
    }
    // The sounds the build made, beside the benchmarks' folder.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../sounds");
    SoundPlayer player({ folder });
    const QString bomb = QStringLiteral("bomb.wav");
    if (!player.isLoaded(bomb)) {
        std::fprintf(stderr, "sound_bench: the player has no %s to play\n", qPrintable(bomb));
        return 1;
    }

    const double ours = latency([&] { player.Stop(); }, [&] { player.PlayOnce(bomb); }, 7);
    // The first sound after the player has let go of the device.
    const double rested = latency(
        [&] {
            while (!player.isResting())
                QThread::msleep(50);
        },
        [&] { player.PlayOnce(bomb); }, 5);

    QFile file(folder + QStringLiteral("/") + bomb);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sound_bench: %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return 1;
    }
    const QByteArray wave = file.readAll();
    std::unique_ptr<QProcess> writer;
    const double server = latency(
        [&] {
            // Connected to the server ahead, so that only the writing is timed.
            if (writer)
                writer->waitForFinished();
            writer = std::make_unique<QProcess>();
            writer->start(QStringLiteral("pacat"), { "--device=null", "--file-format=wav", "--latency-msec=2" });
            writer->waitForStarted();
            QThread::msleep(300);
        },
        [&] {
            writer->write(wave);
            writer->closeWriteChannel();
        },
        7);
    writer->waitForFinished();
    std::printf("sound: %.1f ms from the tool's call to the sink, %.1f ms after a rest; the server alone: %.1f ms; "
                "beyond it: %.1f ms (goal: at most +8 ms: %s)\n",
        ours, rested, server, ours - server, ours - server <= 8 ? "met" : "not met");
    return 0;
}
