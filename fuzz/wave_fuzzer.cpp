// Any bytes as a sound file: the WAV reader looks at them, and whatever it
// takes goes through the converter for one of the formats an output may ask
// for. Neither may read or write out of bounds, overflow, or make a sound
// longer than the reader lets through.
#include "sound/ConvertSamples.h"
#include "sound/WaveFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const std::array<SampleFormat, 4> OutputFormats = {
    SampleFormat { 8000, 1 },
    SampleFormat { 22050, 2 },
    SampleFormat { 48000, 2 },
    SampleFormat { 192000, 1 },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveSamples wave;
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!readWave(file, wave).isEmpty())
        return 0;
    // The input's length picks the format, so that every format meets every
    // kind of file.
    const SampleFormat& format = OutputFormats[size % OutputFormats.size()];
    const QByteArray converted = convertSamples(wave, format);
    const qsizetype longest = (qsizetype(WaveLimits::LongestSeconds) * format.rate + 1) * format.bytesPerFrame();
    if (converted.isEmpty() || converted.size() > longest || converted.size() % format.bytesPerFrame() != 0)
        std::abort();
    return 0;
}
