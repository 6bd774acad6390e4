/*
 * Opens shared-mode, event-driven streams and reads a device's format. Both entry points activate
 * a client on the device and ask it for the engine's mix format. Opening first tries the shortest
 * period with that format unchanged, then falls back to a float format at the caller's rate that
 * the engine converts. Failures come back as text, with a null client in the stream. The caller
 * still has to set the event handle before starting the stream.
 */
#include "EngineStream.h"

#include <ksmedia.h>

#include <algorithm>
#include <memory>

using Microsoft::WRL::ComPtr;

namespace {

// GetMixFormat hands over memory from the COM task allocator, so plain delete would be wrong for
// it.
struct CoTaskMemFreer {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using MixFormat = std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer>;

// Holds either a format or the reason there is none.
struct Mix {
    MixFormat format;
    QString problem;
};

Mix mixFormat(IAudioClient* client)
{
    WAVEFORMATEX* format = nullptr;
    const HRESULT result = client->GetMixFormat(&format);
    if (FAILED(result))
        return { nullptr, QStringLiteral("the audio engine does not tell its format (%1)").arg(hresultText(result)) };
    return { MixFormat(format), {} };
}

HRESULT activate(IMMDevice* device, ComPtr<IAudioClient>& client)
{
    // Letting the old client go first means a failed activation leaves a null pointer, which marks
    // failure to the caller.
    client.Reset();
    return device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &client);
}

bool isFloat(const WAVEFORMATEX& format)
{
    if (format.wBitsPerSample != 32)
        return false;
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        return true;
    // The extensible tag only says that the larger structure follows; the sample type is in its
    // SubFormat.
    return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE
        && reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
}

// 32-bit floats at `rate`, in the channels (and speakers) of `mix`.
WAVEFORMATEXTENSIBLE floatsAt(int rate, const WAVEFORMATEX& mix)
{
    WAVEFORMATEXTENSIBLE format {};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = mix.nChannels;
    format.Format.nSamplesPerSec = DWORD(rate);
    format.Format.wBitsPerSample = 32;
    // Four bytes per float: two channels make 8 bytes a frame, or 384000 a second at 48000 Hz.
    format.Format.nBlockAlign = WORD(mix.nChannels * 4);
    format.Format.nAvgBytesPerSec = format.Format.nSamplesPerSec * format.Format.nBlockAlign;
    // Counts only the bytes beyond the basic structure.
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = 32;
    // A plain format carries no speaker mask, so one is chosen from the channel count.
    format.dwChannelMask = mix.wFormatTag == WAVE_FORMAT_EXTENSIBLE
        ? reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(mix).dwChannelMask
        : (mix.nChannels == 1 ? SPEAKER_FRONT_CENTER : SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT);
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return format;
}

// The shortest period the engine offers in its own format; false where it
// offers none of its own or cannot start the stream with it.
bool startShortest(IAudioClient* client, WAVEFORMATEX* mix)
{
    ComPtr<IAudioClient3> periods;
    UINT32 usual = 0, step = 0, shortest = 0, longest = 0;
    // Each call needs the one before it, and the chain stops at the first failure.
    return SUCCEEDED(client->QueryInterface(__uuidof(IAudioClient3), &periods))
        && SUCCEEDED(periods->GetSharedModeEnginePeriod(mix, &usual, &step, &shortest, &longest))
        && SUCCEEDED(periods->InitializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK, shortest, mix, nullptr));
}

} // namespace

QString hresultText(HRESULT result)
{
    // The unsigned cast and zero padding give eight digits and no minus sign, as in 0x80070005.
    return QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
}

QString deviceFormat(IMMDevice* device, SampleFormat& format)
{
    ComPtr<IAudioClient> client;
    if (const HRESULT result = activate(device, client); FAILED(result))
        return QStringLiteral("the sound device cannot be opened (%1)").arg(hresultText(result));
    const Mix mix = mixFormat(client.Get());
    if (!mix.format)
        return mix.problem;
    // Six channels become 2; on failure the caller's format stays untouched.
    format = { int(mix.format->nSamplesPerSec), std::clamp(int(mix.format->nChannels), 1, 2) };
    return {};
}

EngineStream openEngineStream(IMMDevice* device, int rate)
{
    EngineStream stream;
    if (const HRESULT result = activate(device, stream.client); FAILED(result)) {
        stream.problem = QStringLiteral("the sound device cannot be opened (%1)").arg(hresultText(result));
        return stream;
    }
    const Mix mix = mixFormat(stream.client.Get());
    if (!mix.format) {
        stream.problem = mix.problem;
        return stream;
    }
    stream.channels = mix.format->nChannels;
    if (isFloat(*mix.format) && int(mix.format->nSamplesPerSec) == rate) {
        if (startShortest(stream.client.Get(), mix.format.get()))
            return stream;
        // A client whose start failed is not started again.
        if (const HRESULT result = activate(device, stream.client); FAILED(result)) {
            stream.problem = QStringLiteral("the sound device cannot be opened (%1)").arg(hresultText(result));
            return stream;
        }
    }
    WAVEFORMATEXTENSIBLE format = floatsAt(rate, *mix.format);
    // Zero durations leave the buffer size to the engine.
    const HRESULT result = stream.client->Initialize(AUDCLNT_SHAREMODE_SHARED,
        AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
        0, 0, &format.Format, nullptr);
    if (FAILED(result)) {
        stream.client.Reset();
        stream.problem = QStringLiteral("the audio engine does not take the sounds (%1)").arg(hresultText(result));
    }
    return stream;
}
