#pragma once

#include <cstddef>
#include <cstdint>

// Writes `frames` frames of the channel's 16-bit samples, in `channels` (one
// or two), as the audio engine's 32-bit floats in its `engineChannels`. The
// channel's two sides go to the engine's first two channels, the front left
// and right ones, and a mono sound to both; an engine with one channel gets
// both sides mixed; the engine's further channels stay silent.
void toEngineSamples(const std::int16_t* samples, int channels, std::size_t frames, float* engine, int engineChannels);
