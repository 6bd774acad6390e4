#pragma once

#include <vector>

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

// The default recording device, recorded in the audio engine's shared
// format: 32-bit floats at the device's rate and in its channels.
struct Recording {
    Microsoft::WRL::ComPtr<IAudioClient> client;
    Microsoft::WRL::ComPtr<IAudioCaptureClient> capture;
    int rate = 0;
    int channels = 0;

    ~Recording()
    {
        if (client)
            client->Stop();
    }

    // Starts recording, with room for `buffer` (in 100-ns units) of sound
    // not yet taken; false where there is no device to record.
    bool start(REFERENCE_TIME buffer)
    {
        Microsoft::WRL::ComPtr<IMMDeviceEnumerator> devices;
        Microsoft::WRL::ComPtr<IMMDevice> device;
        WAVEFORMATEX* format = nullptr;
        bool started = SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                           __uuidof(IMMDeviceEnumerator), &devices))
            && SUCCEEDED(devices->GetDefaultAudioEndpoint(eCapture, eConsole, &device))
            && SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &client))
            && SUCCEEDED(client->GetMixFormat(&format));
        if (started) {
            rate = int(format->nSamplesPerSec);
            channels = format->nChannels;
            started = SUCCEEDED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, buffer, 0, format, nullptr))
                && SUCCEEDED(client->GetService(__uuidof(IAudioCaptureClient), &capture))
                && SUCCEEDED(client->Start());
        }
        CoTaskMemFree(format);
        return started;
    }

    // All that has arrived since the last call, the channels of each frame
    // one after another; silence as zeros.
    std::vector<float> take()
    {
        std::vector<float> samples;
        UINT32 next = 0;
        while (SUCCEEDED(capture->GetNextPacketSize(&next)) && next > 0) {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            if (FAILED(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr)))
                break;
            const size_t count = size_t(frames) * size_t(channels);
            if (flags & AUDCLNT_BUFFERFLAGS_SILENT)
                samples.insert(samples.end(), count, 0.0f);
            else
                samples.insert(samples.end(), reinterpret_cast<float*>(data), reinterpret_cast<float*>(data) + count);
            capture->ReleaseBuffer(frames);
        }
        return samples;
    }
};
