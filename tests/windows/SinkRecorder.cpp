#include "tests/SinkRecorder.h"

#include "bench/windows/Recording.h"

#include <QMutex>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

// The default recording device, read on a thread of its own, so that
// nothing is lost while the test waits, mixed down to one channel at
// RecordRate.
struct Recorder::Device {
    Device()
        : thread([this] { run(); })
    {
    }
    ~Device()
    {
        SetEvent(stop);
        thread.join();
        CloseHandle(stop);
        CloseHandle(ready);
    }

    void run();
    void append(const float* frames, UINT32 count, int channels, int rate);

    QMutex lock;
    QByteArray samples;
    bool started = false;
    // Where the next sample falls between the device's frames.
    double position = 0;
    float previous = 0;
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::jthread thread;
};

Recorder::Recorder()
    : m_device(std::make_unique<Device>())
{
}

Recorder::~Recorder() = default;

bool Recorder::started()
{
    WaitForSingleObject(m_device->ready, INFINITE);
    return m_device->started;
}

QByteArray Recorder::take()
{
    const QMutexLocker locked(&m_device->lock);
    return std::exchange(m_device->samples, {});
}

void Recorder::Device::run()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        // Ten seconds of room: the thread may be held up while the machine
        // is busy.
        Recording recording;
        started = recording.start(100'000'000);
        SetEvent(ready);
        while (started && WaitForSingleObject(stop, 5) == WAIT_TIMEOUT) {
            const std::vector<float> frames = recording.take();
            append(frames.data(), UINT32(frames.size() / size_t(recording.channels)), recording.channels, recording.rate);
        }
    }
    CoUninitialize();
}

void Recorder::Device::append(const float* frames, UINT32 count, int channels, int rate)
{
    // Each frame mixed to one channel, then taken at RecordRate between the
    // frames on either side.
    const double step = double(rate) / RecordRate;
    QByteArray mixedDown;
    for (UINT32 frame = 0; frame < count; ++frame) {
        float mixed = 0;
        for (int channel = 0; channel < channels; ++channel)
            mixed += frames[size_t(frame) * size_t(channels) + size_t(channel)];
        mixed /= float(channels);
        while (position <= 1) {
            const double value = previous + (mixed - previous) * position;
            const auto sample = qint16(std::lround(std::clamp(value, -1.0, 32767.0 / 32768) * 32768));
            mixedDown.append(reinterpret_cast<const char*>(&sample), 2);
            position += step;
        }
        position -= 1;
        previous = mixed;
    }
    const QMutexLocker locked(&lock);
    samples += mixedDown;
}
