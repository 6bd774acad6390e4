#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTest>

#if defined(Q_OS_WIN)
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <utility>
#include <thread>
#include <vector>

#include "bench/windows/Recording.h"
#else
#include <QProcess>
#endif

// Recordings are taken as 16-bit mono at the rate of the program's own
// sounds.
constexpr int RecordRate = 22050;

inline qsizetype bytesFor(int ms)
{
    return qsizetype(ms) * RecordRate / 1000 * 2;
}

// Records what reaches the null sink of the test's sound server, from its
// monitor: on Linux with parec, on Windows (under Wine, whose sound goes to
// that server) from the default recording device, which the server's
// default source, the monitor, stands for.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Waits until samples arrive as they are played: a server that was idle
    // has rendered up to two seconds ahead, and a recorder that joins only
    // hears what comes after that.
    bool waitUntilFlowing()
    {
        if (!started())
            return false;
        QByteArray samples;
        QElapsedTimer waited;
        waited.start();
        while (samples.size() < bytesFor(100) && waited.elapsed() < 5000) {
            QTest::qWait(10);
            samples += take();
        }
        return samples.size() >= bytesFor(100);
    }

    // All that arrived since the last call.
    QByteArray take();

    // At least the next `ms` of sound, unless it does not come in time.
    QByteArray record(int ms)
    {
        QByteArray samples = take();
        QElapsedTimer waited;
        waited.start();
        while (samples.size() < bytesFor(ms) && waited.elapsed() < ms + 2000) {
            QTest::qWait(10);
            samples += take();
        }
        return samples;
    }

private:
    bool started();

#if defined(Q_OS_WIN)
    // Reads the device on a thread of its own, so that nothing is lost
    // while the test waits, mixed down to one channel at RecordRate.
    void run();
    void append(const float* frames, UINT32 count, int channels, int rate);

    QMutex m_lock;
    QByteArray m_samples;
    bool m_started = false;
    // Where the next sample falls between the device's frames.
    double m_position = 0;
    float m_previous = 0;
    HANDLE m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::jthread m_thread;
#else
    QProcess m_process;
#endif
};

#if defined(Q_OS_WIN)

inline Recorder::Recorder()
    : m_thread([this] { run(); })
{
}

inline Recorder::~Recorder()
{
    SetEvent(m_stop);
    m_thread.join();
    CloseHandle(m_stop);
    CloseHandle(m_ready);
}

inline bool Recorder::started()
{
    WaitForSingleObject(m_ready, INFINITE);
    return m_started;
}

inline QByteArray Recorder::take()
{
    const QMutexLocker locked(&m_lock);
    return std::exchange(m_samples, {});
}

inline void Recorder::run()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        // Ten seconds of room: the thread may be held up while the machine
        // is busy.
        Recording recording;
        m_started = recording.start(100'000'000);
        SetEvent(m_ready);
        while (m_started && WaitForSingleObject(m_stop, 5) == WAIT_TIMEOUT) {
            const std::vector<float> frames = recording.take();
            append(frames.data(), UINT32(frames.size() / size_t(recording.channels)), recording.channels, recording.rate);
        }
    }
    CoUninitialize();
}

inline void Recorder::append(const float* frames, UINT32 count, int channels, int rate)
{
    // Each frame mixed to one channel, then taken at RecordRate between the
    // frames on either side.
    const double step = double(rate) / RecordRate;
    QByteArray samples;
    for (UINT32 frame = 0; frame < count; ++frame) {
        float mixed = 0;
        for (int channel = 0; channel < channels; ++channel)
            mixed += frames[size_t(frame) * size_t(channels) + size_t(channel)];
        mixed /= float(channels);
        while (m_position <= 1) {
            const double value = m_previous + (mixed - m_previous) * m_position;
            const auto sample = qint16(std::lround(std::clamp(value, -1.0, 32767.0 / 32768) * 32768));
            samples.append(reinterpret_cast<const char*>(&sample), 2);
            m_position += step;
        }
        m_position -= 1;
        m_previous = mixed;
    }
    const QMutexLocker locked(&m_lock);
    m_samples += samples;
}

#else

// Asked for less than about 20 ms of latency, the server leaves out bits of
// what it plays.
inline Recorder::Recorder()
{
    m_process.start(QStringLiteral("parec"), { "--raw", "--device=null.monitor", "--format=s16le", "--channels=1",
        QStringLiteral("--rate=%1").arg(RecordRate), "--latency-msec=20" });
}

inline Recorder::~Recorder()
{
    m_process.terminate();
    m_process.waitForFinished();
}

inline bool Recorder::started()
{
    return m_process.waitForStarted();
}

inline QByteArray Recorder::take()
{
    return m_process.readAllStandardOutput();
}

#endif
