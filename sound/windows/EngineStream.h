#pragma once

#include "sound/SampleFormat.h"

#include <QString>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

// A shared-mode stream of Windows' audio engine on one device, to be fed
// whenever the engine signals that it has played a period.
struct EngineStream {
    Microsoft::WRL::ComPtr<IAudioClient> client;
    // How many channels the engine takes 32-bit float samples in.
    int channels = 0;
    // Why there is no stream, or an empty string.
    QString problem;
};

// The device's own rate, and its channels as the sound channel plays them:
// one, or two for any more.
QString deviceFormat(IMMDevice* device, SampleFormat& format);

// A stream on `device` for 32-bit float samples at `rate` in the device's
// own channels, with the smallest buffer the engine grants: where the
// engine offers periods shorter than its own (IAudioClient3) and the rate
// is the device's, the shortest of them in the engine's own format;
// elsewhere its default period, the engine converting the rate.
EngineStream openEngineStream(IMMDevice* device, int rate);

// An HRESULT as Windows' documentation writes it.
QString hresultText(HRESULT result);
