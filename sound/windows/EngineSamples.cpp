/*
 * Scales each 16-bit sample by 1/32768 into [-1, 1) and lays the frames out for the engine's
 * channel count.
 */
#include "EngineSamples.h"

void toEngineSamples(const std::int16_t* samples, int channels, std::size_t frames, float* engine, int engineChannels)
{
    constexpr float Full = 32768.0f;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::int16_t* in = samples + frame * std::size_t(channels);
        float* out = engine + frame * std::size_t(engineChannels);
        if (engineChannels == 1) {
            out[0] = channels == 1 ? in[0] / Full : (in[0] + in[1]) / (2 * Full);
            continue;
        }
        out[0] = in[0] / Full;
        // With one channel the index is 0, so a mono sample lands on both sides.
        out[1] = in[channels - 1] / Full;
        for (int rest = 2; rest < engineChannels; ++rest)
            out[rest] = 0;
    }
}
