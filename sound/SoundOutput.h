#pragma once

#include "SampleFormat.h"
#include "SoundChannel.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

// The channel's way to the speakers, through the system's own audio API,
// fed from a thread of its own so that a busy window never starves it. On
// Linux a playback stream of the sound server (PulseAudio, or PipeWire's
// server for its clients); on Windows a shared-mode stream of the audio
// engine (WASAPI).
//
// Every output keeps the same promises:
// - A new sound is heard about as soon as the system could play anything,
//   whatever was queued; shots 20 ms apart each cut the one before short,
//   so a burst rattles.
// - The thread that feeds the system runs before ordinary threads where the
//   system lets it (SoundThreadPriority), so that a busy machine does not
//   break the sound up.
// - After a while of silence (RestAfter) the stream is paused, so the
//   system can rest the device and nothing in the program wakes; the next
//   sound resumes it.
// - When the device or the server goes away, the output says so once;
//   each later sound tries again, so the sounds come back with a device.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // The system's output, or null with `problem` saying why there is none
    // ("there is no sound output (…)").
    static std::unique_ptr<SoundOutput> open(QString& problem);

    // What it plays: the system's own rate, in one or two channels.
    virtual const SampleFormat& format() const = 0;

    virtual void play(const QString& name, const QByteArray& samples, bool repeat) = 0;
    virtual void stop() = 0;
    virtual const SoundChannel& channel() const = 0;

protected:
    // The silence after which the stream is paused.
    static constexpr std::chrono::microseconds RestAfter = std::chrono::seconds(2);

    // Tells the user that the output has stopped, or another line,
    // once until it plays again (playsAgain()). Called from the thread
    // that feeds the system, or with it held.
    void tellStopped();
    void tellOnce(const char* line);
    void playsAgain();

private:
    // Whether a loss or a change of device has been told since the output
    // last played.
    bool m_told = false;
};

// The system's own output, or null with `problem` saying why there is
// none; SoundOutput::open() says what that means for the sounds.
std::unique_ptr<SoundOutput> openSystemOutput(QString& problem);
