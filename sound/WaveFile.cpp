#include "WaveFile.h"

#include <QtEndian>

#include <climits>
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

QString readWave(const QByteArray& file, WaveSamples& samples)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return QStringLiteral("it is not a WAV file");
    WaveSamples read;
    bool formatSeen = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = little32(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > quint32(file.size() - body))
            return QStringLiteral("its %1 chunk runs past the end of the file").arg(QString::fromLatin1(id));
        if (id == "fmt ") {
            if (size < 16)
                return QStringLiteral("its format chunk is too short");
            const quint16 encoding = little16(file.constData() + body);
            read.channels = little16(file.constData() + body + 2);
            read.rate = int(qMin<quint32>(little32(file.constData() + body + 4), INT_MAX));
            read.bits = little16(file.constData() + body + 14);
            if (encoding != 1 || read.channels < 1 || read.channels > 2 || (read.bits != 8 && read.bits != 16))
                return QStringLiteral("it is not 8- or 16-bit PCM in one or two channels");
            if (read.rate == 0)
                return QStringLiteral("its sample rate is zero");
            formatSeen = true;
        } else if (id == "data") {
            if (!formatSeen)
                return QStringLiteral("its samples come before their format");
            // Anything short of a whole frame is no sound at all.
            if (size < quint32(read.channels * read.bits / 8))
                return QStringLiteral("it holds no sound");
            read.data = file.mid(body, size);
            samples = std::move(read);
            return {};
        }
        at = body + size + (size & 1);
    }
    return QStringLiteral("it holds no sound");
}
