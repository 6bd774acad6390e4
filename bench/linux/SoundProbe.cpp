#include "bench/SoundProbe.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rate = 44100;
constexpr int Channels = 2;

// The first loud sample in `chunk`, or -1.
qsizetype firstLoud(const QByteArray& chunk)
{
    const auto* samples = reinterpret_cast<const qint16*>(chunk.constData());
    for (qsizetype i = 0; i < chunk.size() / 2; ++i)
        if (std::abs(samples[i]) > 1000)
            return i;
    return -1;
}

} // namespace

namespace SoundProbe {

// Records the sink's monitor.
struct Listener::Private {
    explicit Private(const QElapsedTimer& clock)
        : clock(clock)
    {
    }
    const QElapsedTimer& clock;
    QProcess recorder;
};

Listener::Listener(const QElapsedTimer& clock)
    : d(new Private { clock })
{
    // With less latency than this the server leaves out bits of what it
    // plays; the delivery delay it adds is the same for every sound.
    d->recorder.start(QStringLiteral("parec"), { "--raw", "--device=null.monitor", "--format=s16le",
        "--channels=2", "--rate=44100", "--latency-msec=20" });
    d->recorder.waitForStarted();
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
        d->recorder.waitForReadyRead(20);
        const QByteArray chunk = d->recorder.readAll();
        silent = firstLoud(chunk) < 0 ? silent + chunk.size() : 0;
    }
}

Listener::~Listener()
{
    d->recorder.terminate();
    d->recorder.waitForFinished();
}

double Listener::waitForSound(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        // pacat's input is written from the event loop: keep it running.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double arrived = d->clock.nsecsElapsed() / 1e6;
        const QByteArray chunk = d->recorder.readAll();
        if (const qsizetype loud = firstLoud(chunk); loud >= 0) {
            // The loud sample was played this long before the chunk arrived.
            return arrived - double(chunk.size() / 2 - loud) / Channels / Rate * 1000;
        }
    }
    return -1;
}

// The sound server alone: the file written straight to it by pacat.
struct PlainPlayer::Private {
    QByteArray wave;
    std::unique_ptr<QProcess> writer;
};

const char* const PlainPlayer::Name = "the server alone (pacat)";
const int PlainPlayer::AllowedBeyondMs = 8;

PlainPlayer::PlainPlayer(const QByteArray& wave)
    : d(new Private { wave, nullptr })
{
}

PlainPlayer::~PlainPlayer()
{
    if (d->writer)
        d->writer->waitForFinished();
}

void PlainPlayer::prepare()
{
    // Connected to the server ahead, so that only the writing is timed.
    if (d->writer)
        d->writer->waitForFinished();
    d->writer = std::make_unique<QProcess>();
    d->writer->start(QStringLiteral("pacat"), { "--device=null", "--file-format=wav", "--latency-msec=2" });
    d->writer->waitForStarted();
    QThread::msleep(300);
}

void PlainPlayer::start()
{
    d->writer->write(d->wave);
    d->writer->closeWriteChannel();
}

} // namespace SoundProbe
