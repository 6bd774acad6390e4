#include "tests/SinkRecorder.h"

#include <QProcess>

// parec, from the null sink's monitor.
struct Recorder::Device {
    QProcess process;
};

// Asked for less than about 20 ms of latency, the server leaves out bits of
// what it plays.
Recorder::Recorder()
    : m_device(std::make_unique<Device>())
{
    m_device->process.start(QStringLiteral("parec"), { "--raw", "--device=null.monitor", "--format=s16le",
        "--channels=1", QStringLiteral("--rate=%1").arg(RecordRate), "--latency-msec=20" });
}

Recorder::~Recorder()
{
    m_device->process.terminate();
    m_device->process.waitForFinished();
}

bool Recorder::started()
{
    return m_device->process.waitForStarted();
}

QByteArray Recorder::take()
{
    return m_device->process.readAllStandardOutput();
}
