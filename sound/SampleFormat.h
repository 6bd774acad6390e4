#pragma once

#include <QtGlobal>

#include <chrono>

// How the channel's samples are laid out: signed 16-bit, little-endian, in
// one or two interleaved channels at `rate` frames a second.
struct SampleFormat {
    int rate = 0;
    int channels = 0;

    int bytesPerFrame() const { return channels * 2; }
    qint64 bytesFor(std::chrono::microseconds duration) const
    {
        return qint64(rate) * duration.count() / 1'000'000 * bytesPerFrame();
    }

    friend bool operator==(const SampleFormat&, const SampleFormat&) = default;
};
