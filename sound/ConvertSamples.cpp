/*
 * Turns 8-bit or 16-bit samples into interleaved 16-bit ones at another rate and channel count.
 * convertSamples() walks the output frames, maps each back to a fractional place in the source and
 * blends the two frames around it; channelAt() settles the channels and sampleAt() the sample
 * width.
 */
#include "ConvertSamples.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// One channel's sample of one frame, scaled to the 16-bit range.
double sampleAt(const WaveSamples& wave, qsizetype frame, int channel)
{
    const char* at = wave.data.constData() + (frame * wave.channels + channel) * (wave.bits / 8);
    // Eight-bit samples are unsigned, with silence at 128: 128 gives 0, 0 gives -32768 and 255
    // gives 32512.
    if (wave.bits == 8)
        return (double(quint8(*at)) - 128) * 256;
    return qFromLittleEndian<qint16>(at);
}

// The frame's sample for one of `channels` output channels.
double channelAt(const WaveSamples& wave, qsizetype frame, int channel, int channels)
{
    if (wave.channels == channels)
        return sampleAt(wave, frame, channel);
    if (wave.channels == 1)
        return sampleAt(wave, frame, 0);
    return (sampleAt(wave, frame, 0) + sampleAt(wave, frame, 1)) / 2;
}

} // namespace

QByteArray convertSamples(const WaveSamples& wave, const SampleFormat& format)
{
    const int channels = format.channels;
    const qsizetype frames = wave.data.size() / (wave.channels * wave.bits / 8);
    // Source frames per output frame: from 22050 to 44100 it is 0.5, so 100 frames become 200, and
    // output frame 3 falls at 1.5, halfway between source frames 1 and 2.
    const double step = double(wave.rate) / format.rate;
    const auto converted = std::max<qsizetype>(1, std::llround(frames / step));

    QByteArray samples(converted * channels * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype frame = 0; frame < converted; ++frame) {
        const double position = frame * step;
        const auto before = std::min(qsizetype(position), frames - 1);
        // The last source frame has none after it, so it is blended with itself and held.
        const qsizetype after = std::min(before + 1, frames - 1);
        const double weight = position - before;
        for (int channel = 0; channel < channels; ++channel) {
            const double value = channelAt(wave, before, channel, channels) * (1 - weight)
                + channelAt(wave, after, channel, channels) * weight;
            *out++ = qint16(std::clamp(std::lround(value), -32768L, 32767L));
        }
    }
    return samples;
}
