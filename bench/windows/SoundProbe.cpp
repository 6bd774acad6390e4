#include "bench/SoundProbe.h"

#include "Recording.h"

#include "sound/WaveFile.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

void fail(const char* what, HRESULT result)
{
    std::fprintf(stderr, "sound_bench: %s (0x%08lx)\n", what, static_cast<unsigned long>(result));
    std::exit(1);
}

ComPtr<IAudioClient> defaultOutputClient()
{
    ComPtr<IMMDeviceEnumerator> devices;
    ComPtr<IMMDevice> device;
    ComPtr<IAudioClient> client;
    HRESULT result = CoCreateInstance(
        __uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), &devices);
    if (SUCCEEDED(result))
        result = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    if (SUCCEEDED(result))
        result = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &client);
    if (FAILED(result))
        fail("there is no sound output", result);
    return client;
}

// COM on the benchmark's thread, as whatever apartment it already has.
void useCom()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result) && result != RPC_E_CHANGED_MODE)
        fail("COM cannot be used", result);
}

} // namespace

namespace SoundProbe {

// Records the default recording device, which the benchmark's sound server
// makes the monitor of its null sink: what the output plays. (Wine 8 offers
// no loopback of an output, Windows' own way to hear it.)
struct Listener::Private {
    const QElapsedTimer& clock;
    Recording recording;
};

namespace {

// The first loud sample, or -1.
qsizetype firstLoud(const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 1000.0f / 32768)
            return qsizetype(i);
    return -1;
}

} // namespace

Listener::Listener(const QElapsedTimer& clock)
    : d(new Private { clock, {} })
{
    useCom();
    constexpr REFERENCE_TIME TwentyMs = 200000;
    if (!d->recording.start(TwentyMs))
        fail("the recording device cannot be recorded", E_FAIL);
    // The sound before must have died away.
    QElapsedTimer settle;
    settle.start();
    for (qint64 silent = 0; silent < d->recording.rate * d->recording.channels * 2 / 5;) {
        if (settle.elapsed() > 5000) {
            std::fprintf(stderr, "sound_bench: the recorder hears no silence\n");
            std::exit(1);
        }
        QThread::msleep(20);
        const std::vector<float> chunk = d->recording.take();
        silent = firstLoud(chunk) < 0 ? silent + qint64(chunk.size()) : 0;
    }
}

Listener::~Listener() = default;

double Listener::waitForSound(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        QThread::msleep(2);
        const double arrived = d->clock.nsecsElapsed() / 1e6;
        const std::vector<float> chunk = d->recording.take();
        if (const qsizetype loud = firstLoud(chunk); loud >= 0) {
            // The loud sample was played this long before the chunk arrived.
            return arrived - double(qsizetype(chunk.size()) - loud) / d->recording.channels / d->recording.rate * 1000;
        }
    }
    return -1;
}

// A minimal WASAPI player: a shared-mode stream of the file's own format,
// which the engine converts, kept running with silence and fed from a thread
// of its own whenever the engine asks; the file starts at its next write.
struct PlainPlayer::Private {
    WaveSamples wave;
    ComPtr<IAudioClient> client;
    ComPtr<IAudioRenderClient> render;
    HANDLE wanted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UINT32 bufferFrames = 0;
    // Where the file has got to, in bytes; past its end while silent.
    std::atomic<qsizetype> position { 0 };
    std::jthread feeder;

    void open()
    {
        client = defaultOutputClient();
        WAVEFORMATEX format {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = WORD(wave.channels);
        format.nSamplesPerSec = DWORD(wave.rate);
        format.wBitsPerSample = WORD(wave.bits);
        format.nBlockAlign = WORD(wave.channels * wave.bits / 8);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        HRESULT result = client->Initialize(AUDCLNT_SHAREMODE_SHARED,
            AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
            0, 0, &format, nullptr);
        if (SUCCEEDED(result))
            result = client->GetBufferSize(&bufferFrames);
        if (SUCCEEDED(result))
            result = client->SetEventHandle(wanted);
        if (SUCCEEDED(result))
            result = client->GetService(__uuidof(IAudioRenderClient), &render);
        if (FAILED(result))
            fail("the plain player cannot open the output", result);
        position = wave.data.size();
        feed();
        client->Start();
        ResetEvent(quit);
        feeder = std::jthread([this] {
            const HANDLE events[] = { quit, wanted };
            while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
                feed();
        });
    }

    void close()
    {
        if (!client)
            return;
        SetEvent(quit);
        feeder = {};
        client->Stop();
        render.Reset();
        client.Reset();
    }

    void feed()
    {
        UINT32 queued = 0;
        BYTE* data = nullptr;
        client->GetCurrentPadding(&queued);
        const UINT32 frames = bufferFrames - queued;
        if (frames == 0 || FAILED(render->GetBuffer(frames, &data)))
            return;
        const qsizetype bytes = qsizetype(frames) * wave.channels * wave.bits / 8;
        const qsizetype from = position;
        const qsizetype part = std::clamp<qsizetype>(wave.data.size() - from, 0, bytes);
        std::memcpy(data, wave.data.constData() + from, size_t(part));
        std::memset(data + part, 0, size_t(bytes - part));
        // Unless the file was started meanwhile: then from its start next.
        qsizetype expected = from;
        position.compare_exchange_strong(expected, from + part);
        render->ReleaseBuffer(frames, 0);
    }
};

const char* const PlainPlayer::Name = "a minimal WASAPI player";
const int PlainPlayer::AllowedBeyondMs = 5;

PlainPlayer::PlainPlayer(const QByteArray& file)
    : d(new Private)
{
    useCom();
    if (const QString problem = readWave(file, d->wave); !problem.isEmpty() || d->wave.bits != 16) {
        std::fprintf(stderr, "sound_bench: the plain player takes 16-bit WAV files\n");
        std::exit(1);
    }
}

PlainPlayer::~PlainPlayer()
{
    d->close();
    CloseHandle(d->wanted);
    CloseHandle(d->quit);
}

void PlainPlayer::prepare()
{
    // The stream runs from the first round on, as the tool's does, so that
    // only the writing is timed; a stream opened anew for each round would
    // time what the engine does to start one as well.
    if (!d->client) {
        d->open();
        QThread::msleep(300);
    }
    d->position = d->wave.data.size();
}

void PlainPlayer::start()
{
    d->position = 0;
    SetEvent(d->wanted);
}

} // namespace SoundProbe
