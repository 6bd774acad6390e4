#pragma once

#include "SoundChannel.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QSemaphore>

#include <functional>
#include <memory>

class QAudioSink;
class QThread;

// The channel's way to the speakers: an audio sink that pulls from it on a
// thread of its own, so that a busy window never starves its small buffer.
// After a while of silence the sink is stopped, which lets the sound
// server rest the device, and the next sound starts it again. When the sound
// server goes away the sink stops; each later sound tries to start it again,
// so the sounds come back with a server.
class SoundOutput {
public:
    explicit SoundOutput(const QAudioDevice& device);
    ~SoundOutput();

    // Why it cannot sound, or an empty string when it can.
    QString problem() const;
    // What it plays: 16-bit samples at the device's own rate, in as many
    // channels as the device prefers up to two.
    const QAudioFormat& format() const;

    void play(const QString& name, const QByteArray& samples, bool repeat);
    void stop();
    const SoundChannel& channel() const;

private:
    void run(const QAudioDevice& device);

    const QAudioFormat m_format;
    SoundChannel m_channel;
    QSemaphore m_started;
    QString m_problem;
    // Run on the output's thread, with the sink as their context.
    QAudioSink* m_sink = nullptr;
    std::function<void()> m_wake;
    std::unique_ptr<QThread> m_thread;
};
