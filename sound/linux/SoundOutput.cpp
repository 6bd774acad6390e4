#include "sound/SoundOutput.h"

#include "PulseLibrary.h"
#include "sound/SoundThreadPriority.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What the stream keeps queued at the server against a busy machine, and how
// much of it the server plays ahead of time. The server plays ahead the queue
// less twice the request size, so the requests are sized to leave that.
// It asks for more once a request's worth has been played, so the thread
// that feeds it has 45 ms to answer before the queue runs dry: a real-time
// thread answers within a millisecond however busy the machine, and even an
// ordinary one, on processors all kept busy, never let 100 ms run dry where
// 30 ms did. A new sound is written from the server's read point on, so
// the depth adds nothing to when it is heard.
constexpr std::chrono::microseconds Queued = 100ms;
constexpr std::chrono::microseconds PlayedAhead = 10ms;
constexpr std::chrono::microseconds RequestSize = (Queued - PlayedAhead) / 2;
// How long the server may take to answer when the output is made.
constexpr std::chrono::microseconds Patience = 3s;

// Holds the client library's loop, whose thread runs every callback.
class Locked {
public:
    Locked(const PulseLibrary& pulse, pa_threaded_mainloop* loop)
        : m_pulse(pulse)
        , m_loop(loop)
    {
        m_pulse.pa_threaded_mainloop_lock(m_loop);
    }
    ~Locked() { m_pulse.pa_threaded_mainloop_unlock(m_loop); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    const PulseLibrary& m_pulse;
    pa_threaded_mainloop* const m_loop;
};

bool isOver(pa_context_state_t state)
{
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

// What is waited for while the output is made, signalled from the loop.
struct Answer {
    const PulseLibrary& pulse;
    pa_threaded_mainloop* loop;
    bool timedOut = false;
    bool answered = false;
    SampleFormat format;
};

void timeIsUp(pa_mainloop_api*, pa_time_event*, const timeval*, void* answer)
{
    auto& waited = *static_cast<Answer*>(answer);
    waited.timedOut = true;
    waited.pulse.pa_threaded_mainloop_signal(waited.loop, 0);
}

void serverAnswers(pa_context*, const pa_server_info* info, void* answer)
{
    auto& waited = *static_cast<Answer*>(answer);
    if (info)
        waited.format = { int(info->sample_spec.rate), std::clamp(int(info->sample_spec.channels), 1, 2) };
    waited.answered = true;
    waited.pulse.pa_threaded_mainloop_signal(waited.loop, 0);
}

} // namespace

// The output as a playback stream on the sound server, fed from the client
// library's own thread, which runs with real-time scheduling where the
// system grants it.
//
// The stream keeps a cushion of 100 ms queued at the server, and the server
// plays only the first 10 ms or so of it ahead of time. A new sound is
// written over the cushion from the server's read point on, so it is heard
// about as soon as the server could play anything, whatever is queued.
//
// The stream is paused (corked) rather than closed after a while of
// silence: without a stream the server may play far ahead, and a new
// stream is then heard late.
class PulseOutput final : public SoundOutput {
public:
    explicit PulseOutput(const PulseLibrary& pulse);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Why it cannot sound, or an empty string when it can.
    QString problem() const;
    const SampleFormat& format() const override;

    void play(const QString& name, const QByteArray& samples, bool repeat) override;
    void stop() override;
    const SoundChannel& channel() const override;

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
    static void runsAsSoundThread(pa_threaded_mainloop* loop, void* output);

    const PulseLibrary& m_pulse;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    SampleFormat m_format;
    SoundChannel m_channel;
    std::vector<char> m_buffer;
    QString m_problem;
    bool m_corked = false;
    // Made on the client library's thread, which feeds the server.
    std::unique_ptr<SoundThreadPriority> m_priority;
};

PulseOutput::PulseOutput(const PulseLibrary& pulse)
    : m_pulse(pulse)
{
    m_loop = m_pulse.pa_threaded_mainloop_new();
    if (!m_loop || m_pulse.pa_threaded_mainloop_start(m_loop) < 0) {
        m_problem = QStringLiteral("the sound thread cannot be started");
        return;
    }
    const Locked locked(m_pulse, m_loop);
    // Asked before the thread feeds anything. Left pending, the request
    // would be dropped with the loop, and what it carries with it lost.
    // Queued with the loop held, as everything handed to a running loop.
    m_pulse.pa_threaded_mainloop_once_unlocked(m_loop, runsAsSoundThread, this);
    while (!m_priority)
        m_pulse.pa_threaded_mainloop_wait(m_loop);
    connectToServer();
    if (!m_context) {
        m_problem = QStringLiteral("the sound server cannot be reached");
        return;
    }
    Answer answer { m_pulse, m_loop, false, false, {} };
    pa_time_event* const deadline = m_pulse.pa_context_rttime_new(m_context,
        m_pulse.pa_rtclock_now() + pa_usec_t(Patience.count()), timeIsUp, &answer);
    const auto state = [this] { return m_pulse.pa_context_get_state(m_context); };
    while (state() != PA_CONTEXT_READY && !isOver(state()) && !answer.timedOut)
        m_pulse.pa_threaded_mainloop_wait(m_loop);
    if (state() == PA_CONTEXT_READY) {
        pa_operation* const asking = m_pulse.pa_context_get_server_info(m_context, serverAnswers, &answer);
        while (asking && !answer.answered && state() == PA_CONTEXT_READY && !answer.timedOut)
            m_pulse.pa_threaded_mainloop_wait(m_loop);
        if (asking)
            m_pulse.pa_operation_unref(asking);
    }
    m_pulse.pa_threaded_mainloop_get_api(m_loop)->time_free(deadline);
    if (answer.format.rate <= 0) {
        m_problem = answer.timedOut ? QStringLiteral("the sound server does not answer")
                                    : QString::fromUtf8(m_pulse.pa_strerror(m_pulse.pa_context_errno(m_context)));
        return;
    }
    m_format = answer.format;
    m_buffer.resize(size_t(m_format.bytesFor(Queued)));
    // Open from the start, so that the first sounds go into a stream that
    // runs. A new stream makes the server rewind what it has played ahead,
    // which can change the first milliseconds heard.
    openStream();
}

PulseOutput::~PulseOutput()
{
    if (!m_loop)
        return;
    {
        const Locked locked(m_pulse, m_loop);
        closeStream();
        if (m_context) {
            m_pulse.pa_context_set_state_callback(m_context, nullptr, nullptr);
            m_pulse.pa_context_disconnect(m_context);
        }
    }
    m_pulse.pa_threaded_mainloop_stop(m_loop);
    if (m_context)
        m_pulse.pa_context_unref(m_context);
    m_pulse.pa_threaded_mainloop_free(m_loop);
}

QString PulseOutput::problem() const
{
    return m_problem;
}

const SampleFormat& PulseOutput::format() const
{
    return m_format;
}

void PulseOutput::play(const QString& name, const QByteArray& samples, bool repeat)
{
    const Locked locked(m_pulse, m_loop);
    m_channel.play(name, samples, repeat);
    const pa_context_state_t state = m_context ? m_pulse.pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
    if (isOver(state))
        connectToServer();
    else if (state == PA_CONTEXT_READY && !m_stream)
        openStream();
    else {
        rewriteQueued();
        setCorked(false);
    }
}

void PulseOutput::stop()
{
    const Locked locked(m_pulse, m_loop);
    m_channel.stop();
    rewriteQueued();
}

const SoundChannel& PulseOutput::channel() const
{
    return m_channel;
}

void PulseOutput::connectToServer()
{
    if (m_context) {
        m_pulse.pa_context_set_state_callback(m_context, nullptr, nullptr);
        m_pulse.pa_context_disconnect(m_context);
        m_pulse.pa_context_unref(m_context);
    }
    m_context = m_pulse.pa_context_new(m_pulse.pa_threaded_mainloop_get_api(m_loop), "gusharin");
    if (!m_context)
        return;
    m_pulse.pa_context_set_state_callback(m_context, contextChanged, this);
    // A toy starts no sound server of its own.
    if (m_pulse.pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        lose();
}

void PulseOutput::openStream()
{
    const pa_sample_spec layout { PA_SAMPLE_S16LE, uint32_t(m_format.rate), uint8_t(m_format.channels) };
    m_stream = m_pulse.pa_stream_new(m_context, "gusharin", &layout, nullptr);
    if (!m_stream) {
        lose();
        return;
    }
    m_pulse.pa_stream_set_state_callback(m_stream, streamChanged, this);
    m_pulse.pa_stream_set_write_callback(m_stream, streamWants, this);
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(m_format.bytesFor(Queued));
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(m_format.bytesFor(RequestSize));
    buffer.fragsize = uint32_t(-1);
    if (m_pulse.pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
        closeStream();
        lose();
    }
}

void PulseOutput::setCorked(bool corked)
{
    if (!m_stream || m_corked == corked)
        return;
    if (pa_operation* const corking = m_pulse.pa_stream_cork(m_stream, corked, nullptr, nullptr))
        m_pulse.pa_operation_unref(corking);
    m_corked = corked;
}

void PulseOutput::closeStream()
{
    m_corked = false;
    if (!m_stream)
        return;
    m_pulse.pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    m_pulse.pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    m_pulse.pa_stream_disconnect(m_stream);
    m_pulse.pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseOutput::write(qint64 bytes, pa_seek_mode_t from)
{
    bytes -= bytes % m_format.bytesPerFrame();
    while (bytes > 0) {
        const qint64 part = std::min<qint64>(bytes, qint64(m_buffer.size()));
        m_channel.read(m_buffer.data(), part);
        if (m_pulse.pa_stream_write(m_stream, m_buffer.data(), size_t(part), nullptr, 0, from) < 0)
            return;
        bytes -= part;
        from = PA_SEEK_RELATIVE;
    }
}

void PulseOutput::rewriteQueued()
{
    if (m_stream && m_pulse.pa_stream_get_state(m_stream) == PA_STREAM_READY)
        write(m_format.bytesFor(Queued), PA_SEEK_RELATIVE_ON_READ);
}

void PulseOutput::lose()
{
    m_channel.rest();
    // An output that never sounded says why through problem().
    if (m_format.rate > 0)
        tellStopped();
}

void PulseOutput::contextChanged(pa_context* context, void* output)
{
    auto& self = *static_cast<PulseOutput*>(output);
    const pa_context_state_t state = self.m_pulse.pa_context_get_state(context);
    if (state == PA_CONTEXT_READY && !self.m_stream && !self.m_channel.isResting() && self.m_format.rate > 0)
        self.openStream();
    else if (isOver(state)) {
        self.closeStream();
        self.lose();
    }
    self.m_pulse.pa_threaded_mainloop_signal(self.m_loop, 0);
}

void PulseOutput::streamChanged(pa_stream* stream, void* output)
{
    auto& self = *static_cast<PulseOutput*>(output);
    const pa_stream_state_t state = self.m_pulse.pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        self.playsAgain();
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        self.closeStream();
        self.lose();
    }
}

void PulseOutput::streamWants(pa_stream*, size_t bytes, void* output)
{
    auto& self = *static_cast<PulseOutput*>(output);
    if (self.m_channel.restAfterSilence(self.m_format.bytesFor(RestAfter)))
        self.setCorked(true);
    else
        self.write(qint64(bytes), PA_SEEK_RELATIVE);
}

void PulseOutput::runsAsSoundThread(pa_threaded_mainloop* loop, void* output)
{
    auto& self = *static_cast<PulseOutput*>(output);
    // Asked without the loop held: RealtimeKit may take a while to answer.
    auto priority = std::make_unique<SoundThreadPriority>();
    const Locked locked(self.m_pulse, loop);
    self.m_priority = std::move(priority);
    self.m_pulse.pa_threaded_mainloop_signal(loop, 0);
}

std::unique_ptr<SoundOutput> openSystemOutput(QString& problem)
{
    const PulseLibrary* const pulse = pulseLibrary(problem);
    if (!pulse) {
        problem = QStringLiteral("the sound server's client library cannot be loaded (%1)").arg(problem);
        return nullptr;
    }
    auto output = std::make_unique<PulseOutput>(*pulse);
    problem = output->problem();
    if (!problem.isEmpty())
        return nullptr;
    return output;
}
