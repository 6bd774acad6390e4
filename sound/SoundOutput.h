#pragma once

#include "PulseLibrary.h"
#include "SampleFormat.h"
#include "SoundChannel.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The channel's way to the speakers: a playback stream on the sound server
// (PulseAudio, or PipeWire's server for its clients), fed from the client
// library's own thread so that a busy window never starves it.
//
// The stream keeps a cushion of 100 ms queued at the server, and the server
// plays only the first 10 ms or so of it ahead of time. A new sound is
// written over the cushion from the server's read point on, so it is heard
// about as soon as the server could play anything, whatever is queued; and
// shots 20 ms apart each cut the one before short, so a burst rattles.
//
// After a while of silence the stream is paused (corked), so the server can
// rest the device and nothing in the program wakes; the next sound resumes
// it. Paused rather than closed: without a stream the server may play far
// ahead, and a new stream is then heard late.
// When the stream or the server goes away, the output says so once; each
// later sound tries again, so the sounds come back with a server.
class SoundOutput {
public:
    explicit SoundOutput(const PulseLibrary& pulse);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Why it cannot sound, or an empty string when it can.
    QString problem() const;
    // What it plays: the server's own rate, in one or two channels.
    const SampleFormat& format() const;

    void play(const QString& name, const QByteArray& samples, bool repeat);
    void stop();
    const SoundChannel& channel() const;

private:
    // All of these run with the client library's loop locked.
    void connectToServer();
    void openStream();
    void setCorked(bool corked);
    void closeStream();
    void write(qint64 bytes, pa_seek_mode_t from);
    // Puts what the channel plays now in place of what is queued.
    void rewriteQueued();
    void lose();

    static void contextChanged(pa_context* context, void* output);
    static void streamChanged(pa_stream* stream, void* output);
    static void streamWants(pa_stream* stream, size_t bytes, void* output);

    const PulseLibrary& m_pulse;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    SampleFormat m_format;
    SoundChannel m_channel;
    std::vector<char> m_buffer;
    QString m_problem;
    bool m_corked = false;
    // Whether the loss of the output has been told, since it last played.
    bool m_lossTold = false;
};
