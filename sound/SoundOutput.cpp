#include "SoundOutput.h"

#include <QAudioSink>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The sound server's latency and the stream's buffer together. Qt refills
// the buffer 20 ms at a time, whenever that much of it is free, while the
// server drains it a sink's period at a time and holds it back until it is
// about two thirds full. Below about 55 ms it never gets that full and
// nothing is heard; below 80 ms it runs dry now and then and bits of a
// sound are skipped. Any more and a shot lags behind the click.
constexpr std::chrono::microseconds BufferTime = 80ms;
// The silence after which the device is let go of, and how often that is
// looked at.
constexpr std::chrono::microseconds RestAfter = 2s;
constexpr std::chrono::milliseconds RestCheck = 500ms;

QAudioFormat channelFormat(const QAudioDevice& device)
{
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(qBound(1, format.channelCount(), 2));
    return format;
}

} // namespace

SoundOutput::SoundOutput(const QAudioDevice& device)
    : m_format(channelFormat(device))
    , m_channel(m_format.bytesPerFrame())
{
    m_thread.reset(QThread::create([this, device] { run(device); }));
    m_thread->setObjectName(QStringLiteral("sound output"));
    m_thread->start();
    m_started.acquire();
}

SoundOutput::~SoundOutput()
{
    m_thread->quit();
    m_thread->wait();
}

QString SoundOutput::problem() const
{
    return m_problem;
}

const QAudioFormat& SoundOutput::format() const
{
    return m_format;
}

void SoundOutput::play(const QString& name, const QByteArray& samples, bool repeat)
{
    if (m_channel.play(name, samples, repeat))
        QMetaObject::invokeMethod(m_sink, m_wake, Qt::QueuedConnection);
}

void SoundOutput::stop()
{
    m_channel.stop();
}

const SoundChannel& SoundOutput::channel() const
{
    return m_channel;
}

void SoundOutput::run(const QAudioDevice& device)
{
    if (!device.isFormatSupported(m_format)) {
        m_problem = QStringLiteral("it does not take 16-bit samples");
        m_started.release();
        return;
    }
    QAudioSink sink(device, m_format);
    sink.setBufferSize(m_format.bytesForDuration(BufferTime.count()));
    sink.start(&m_channel);
    if (sink.error() != QAudio::NoError) {
        m_problem = QStringLiteral("it cannot be opened");
        m_started.release();
        return;
    }
    QTimer restCheck;
    bool lost = false;
    const auto lose = [&] {
        restCheck.stop();
        if (lost)
            return;
        lost = true;
        m_channel.rest();
        qWarning("gusharin: the sound output has stopped; the sounds stay silent.");
    };
    // The sink stops with an error when the sound server goes away.
    QObject::connect(&sink, &QAudioSink::stateChanged, [&](QAudio::State state) {
        if (state == QAudio::StoppedState && sink.error() != QAudio::NoError)
            lose();
    });
    // Wakes the thread only while the sink runs: at rest nothing does.
    m_wake = [&] {
        if (sink.state() == QAudio::StoppedState) {
            // Fails at once while there is no server; Qt's sound service
            // tries to reach one again every few seconds. The sink would
            // otherwise ask for the buffer the last server granted, which
            // may be too small to ever start the new stream.
            sink.setBufferSize(m_format.bytesForDuration(BufferTime.count()));
            sink.start(&m_channel);
            lost = sink.state() == QAudio::StoppedState;
            if (lost) {
                m_channel.rest();
                return;
            }
        }
        restCheck.start(RestCheck);
    };
    QObject::connect(&restCheck, &QTimer::timeout, [&] {
        // A stream that the server has ended, as when its sink is removed,
        // leaves the sink running without ever having room to write.
        if (sink.bytesFree() < 0) {
            sink.stop();
            lose();
        } else if (m_channel.restAfterSilence(m_format.bytesForDuration(RestAfter.count()))) {
            // Stopped rather than suspended: a suspended stream still has
            // the sound server's client library wake for its timing.
            sink.stop();
            restCheck.stop();
        }
    });
    restCheck.start(RestCheck);
    m_sink = &sink;
    m_started.release();

    QEventLoop loop;
    loop.exec();
    // Stopped before it goes: a sink destroyed while it plays runs the
    // thread's pending events after it has let go of its stream, and one of
    // them asks that stream for room to write, which aborts in libpulse.
    sink.stop();
}
