#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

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

    // The system's way of recording.
    struct Device;
    std::unique_ptr<Device> m_device;
};
