#include "sound/SoundOutput.h"

#include "EngineSamples.h"
#include "EngineStream.h"
#include "WinHandle.h"
#include "sound/SoundThreadPriority.h"

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <windows.h>

using Microsoft::WRL::ComPtr;

namespace {

// Hears the system say that the default device for sounds has changed; it
// says so on a thread of its own, where the output must not be touched.
class DefaultDeviceWatch final : public IMMNotificationClient {
public:
    DefaultDeviceWatch(std::atomic<bool>& changed, HANDLE wake)
        : m_changed(changed)
        , m_wake(wake)
    {
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id != __uuidof(IUnknown) && id != __uuidof(IMMNotificationClient)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IMMNotificationClient*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override
    {
        if (flow == eRender && role == eConsole) {
            m_changed = true;
            SetEvent(m_wake);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    std::atomic<ULONG> m_references { 1 };
    std::atomic<bool>& m_changed;
    const HANDLE m_wake;
};

// The output as a shared-mode stream of Windows' audio engine, fed from a
// thread of its own each time the engine signals that it has played a
// period.
//
// The stream's buffer is the smallest the engine grants: on systems whose
// engine offers periods shorter than its own (IAudioClient3), the shortest
// of them, in the engine's own format; elsewhere its default period, with
// the engine converting. Whatever is written to the buffer is played, so a
// new sound is heard once the engine has played what is queued, a buffer
// at the most.
//
// After a while of silence the stream is stopped, and the engine signals
// nothing more: the thread sleeps until the next sound, which is written
// in place of the silence left queued before the stream starts again.
class WasapiOutput final : public SoundOutput {
public:
    WasapiOutput();
    ~WasapiOutput() override;
    WasapiOutput(const WasapiOutput&) = delete;
    WasapiOutput& operator=(const WasapiOutput&) = delete;

    // Why it cannot sound, or an empty string when it can.
    QString problem() const { return m_problem; }
    const SampleFormat& format() const override { return m_format; }

    void play(const QString& name, const QByteArray& samples, bool repeat) override;
    void stop() override;
    const SoundChannel& channel() const override { return m_channel; }

private:
    // All of these run on the output's thread.
    void run(std::promise<QString>& opened);
    void serve();
    // Opens a stream on the default device and starts it; why it cannot,
    // or an empty string.
    QString openStream();
    void closeStream();
    // Starts the stream again after a rest, the queued silence dropped.
    bool resume();
    // Fills what the engine has played since the last time; false when the
    // device has gone.
    bool feed();

    SampleFormat m_format;
    SoundChannel m_channel;
    QString m_problem;
    WinHandle m_wake { CreateEventW(nullptr, FALSE, FALSE, nullptr) };
    WinHandle m_quit { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    WinHandle m_played { CreateEventW(nullptr, FALSE, FALSE, nullptr) };
    std::atomic<bool> m_defaultChanged { false };

    ComPtr<IMMDeviceEnumerator> m_devices;
    ComPtr<IAudioClient> m_client;
    ComPtr<IAudioRenderClient> m_render;
    int m_engineChannels = 0;
    UINT32 m_bufferFrames = 0;
    bool m_running = false;
    std::vector<char> m_samples;

    std::jthread m_thread;
};

WasapiOutput::WasapiOutput()
{
    std::promise<QString> opened;
    std::future<QString> answer = opened.get_future();
    // The thread keeps the promise: it may still be in it when the answer
    // has come.
    m_thread = std::jthread([this, opened = std::move(opened)]() mutable { run(opened); });
    m_problem = answer.get();
}

WasapiOutput::~WasapiOutput()
{
    SetEvent(m_quit.get());
}

void WasapiOutput::play(const QString& name, const QByteArray& samples, bool repeat)
{
    m_channel.play(name, samples, repeat);
    SetEvent(m_wake.get());
}

void WasapiOutput::stop()
{
    m_channel.stop();
    SetEvent(m_wake.get());
}

void WasapiOutput::run(std::promise<QString>& opened)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        opened.set_value(QStringLiteral("the audio engine's interfaces cannot be used on a thread of the program's"));
        return;
    }
    // Before the program's others, as Windows schedules its own audio.
    const SoundThreadPriority priority;
    DefaultDeviceWatch* watch = nullptr;
    QString problem;
    const HRESULT made = CoCreateInstance(
        __uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), &m_devices);
    if (FAILED(made))
        problem = QStringLiteral("Windows' audio devices cannot be listed (%1)").arg(hresultText(made));
    else {
        watch = new DefaultDeviceWatch(m_defaultChanged, m_wake.get());
        m_devices->RegisterEndpointNotificationCallback(watch);
        problem = openStream();
    }
    opened.set_value(problem);
    if (problem.isEmpty())
        serve();
    closeStream();
    if (watch) {
        m_devices->UnregisterEndpointNotificationCallback(watch);
        watch->Release();
    }
    m_devices.Reset();
    CoUninitialize();
}

void WasapiOutput::serve()
{
    for (;;) {
        const HANDLE events[] = { m_quit.get(), m_wake.get(), m_played.get() };
        // A stopped stream signals nothing: only a sound, a change of device
        // or the end wakes the thread then.
        const DWORD woken = WaitForMultipleObjects(m_running ? 3 : 2, events, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0 + 1 && woken != WAIT_OBJECT_0 + 2)
            return;
        // Left at once, as the sounds should follow the user's choice.
        if (m_defaultChanged.exchange(false) && m_client) {
            closeStream();
            tellOnce("the default sound device has changed; the sounds move to it.");
        }
        if (woken == WAIT_OBJECT_0 + 2 && m_running && m_channel.restAfterSilence(m_format.bytesFor(RestAfter))) {
            m_client->Stop();
            m_running = false;
            continue;
        }
        // A sound has started or stopped, or the engine has played a period.
        if (m_running) {
            if (feed())
                continue;
            closeStream();
            m_channel.rest();
            tellStopped();
            continue;
        }
        if (m_channel.isResting())
            continue;
        // A sound after a rest, on the stream if its device is still there,
        // or else on the default device as it is now.
        if (m_client) {
            if (resume())
                continue;
            closeStream();
            tellStopped();
        }
        if (!openStream().isEmpty())
            m_channel.rest();
    }
}

QString WasapiOutput::openStream()
{
    ComPtr<IMMDevice> device;
    const HRESULT found = m_devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    if (found == HRESULT_FROM_WIN32(ERROR_NOT_FOUND))
        return QStringLiteral("Windows has no sound device to play on");
    if (FAILED(found))
        return QStringLiteral("the default sound device cannot be found (%1)").arg(hresultText(found));
    if (m_format.rate == 0) {
        // The sounds are converted once, to the first device's own rate.
        if (const QString problem = deviceFormat(device.Get(), m_format); !problem.isEmpty())
            return problem;
    }
    EngineStream stream = openEngineStream(device.Get(), m_format.rate);
    if (!stream.client)
        return stream.problem;
    m_client = std::move(stream.client);
    m_engineChannels = stream.channels;
    HRESULT result = m_client->GetBufferSize(&m_bufferFrames);
    if (SUCCEEDED(result))
        result = m_client->SetEventHandle(m_played.get());
    if (SUCCEEDED(result))
        result = m_client->GetService(__uuidof(IAudioRenderClient), &m_render);
    if (FAILED(result) || !feed() || FAILED(result = m_client->Start())) {
        closeStream();
        return QStringLiteral("the sound device cannot be played on (%1)").arg(hresultText(result));
    }
    m_running = true;
    playsAgain();
    return {};
}

void WasapiOutput::closeStream()
{
    if (m_client && m_running)
        m_client->Stop();
    m_running = false;
    m_render.Reset();
    m_client.Reset();
}

bool WasapiOutput::resume()
{
    if (FAILED(m_client->Reset()) || !feed() || FAILED(m_client->Start()))
        return false;
    m_running = true;
    return true;
}

bool WasapiOutput::feed()
{
    UINT32 queued = 0;
    if (FAILED(m_client->GetCurrentPadding(&queued)))
        return false;
    const UINT32 frames = m_bufferFrames - queued;
    if (frames == 0)
        return true;
    BYTE* buffer = nullptr;
    if (FAILED(m_render->GetBuffer(frames, &buffer)))
        return false;
    m_samples.resize(size_t(frames) * size_t(m_format.bytesPerFrame()));
    m_channel.read(m_samples.data(), qint64(m_samples.size()));
    toEngineSamples(reinterpret_cast<const std::int16_t*>(m_samples.data()), m_format.channels, frames,
        reinterpret_cast<float*>(buffer), m_engineChannels);
    return SUCCEEDED(m_render->ReleaseBuffer(frames, 0));
}

} // namespace

std::unique_ptr<SoundOutput> openSystemOutput(QString& problem)
{
    auto output = std::make_unique<WasapiOutput>();
    problem = output->problem();
    if (!problem.isEmpty())
        return nullptr;
    return output;
}
