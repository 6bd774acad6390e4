/*
 * Parses a WAV file held in memory by walking its chunks. The format chunk supplies the rate,
 * channels and bits, which the data chunk then needs to count its frames. The first data chunk
 * after a format decides the result, and the caller's samples are written only on success.
 */
#include "WaveFile.h"

#include <QtEndian>

#include <utility>

namespace {

quint32 little32(const char* at)
{
    return qFromLittleEndian<quint32>(at);
}

quint16 little16(const char* at)
{
    return qFromLittleEndian<quint16>(at);
}

} // namespace

bool startsLikeWave(const QByteArray& start)
{
    return start.size() >= WaveHeaderBytes && start.startsWith("RIFF") && start.mid(8, 4) == "WAVE";
}

QString readWave(const QByteArray& file, WaveSamples& samples)
{
    using namespace WaveLimits;
    if (!startsLikeWave(file))
        return QStringLiteral("is not a WAV file");
    WaveSamples read;
    bool formatSeen = false;
    qsizetype at = WaveHeaderBytes;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = little32(file.constData() + at + 4);
        const qsizetype body = at + 8;
        // The loop condition keeps body within the file, so the subtraction is never negative.
        if (size > quint32(file.size() - body))
            return QStringLiteral("declares a chunk of %1 bytes at byte %2, more than the file holds").arg(size).arg(at);
        if (id == "fmt ") {
            if (size < 16)
                return QStringLiteral("has a format chunk that is too short");
            const quint16 encoding = little16(file.constData() + body);
            const quint32 rate = little32(file.constData() + body + 4);
            read.channels = little16(file.constData() + body + 2);
            read.bits = little16(file.constData() + body + 14);
            if (encoding != 1 || read.channels < 1 || read.channels > 2 || (read.bits != 8 && read.bits != 16))
                return QStringLiteral("is not 8- or 16-bit PCM in one or two channels");
            // Checked while still unsigned, so a rate too large for an int is refused before the
            // cast below.
            if (rate < LowestRate || rate > HighestRate) {
                return QStringLiteral("declares a sample rate of %1 Hz, outside %2 to %3 Hz")
                    .arg(rate)
                    .arg(LowestRate)
                    .arg(HighestRate);
            }
            read.rate = int(rate);
            formatSeen = true;
        } else if (id == "data") {
            // Without a format, channels and bits are still 0 and the frame count below would
            // divide by zero.
            if (!formatSeen)
                return QStringLiteral("has its samples before their format");
            // Anything short of a whole frame is no sound at all.
            const quint32 frames = size / quint32(read.channels * read.bits / 8);
            if (frames == 0)
                return QStringLiteral("holds no sound");
            // The product fits in 32 bits, as the rate is at most 192000: 192000 * 60 = 11520000.
            if (frames > quint32(read.rate) * LongestSeconds)
                return QStringLiteral("lasts longer than %1 s").arg(LongestSeconds);
            read.data = file.mid(body, size);
            samples = std::move(read);
            return {};
        }
        // An odd size is followed by a padding byte, which has to be skipped to land on the next
        // chunk's id.
        at = body + size + (size & 1);
    }
    return QStringLiteral("holds no sound");
}
