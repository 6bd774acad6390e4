/*
 * Walks the chunks after the 12-byte RIFF header and returns the first problem met. The format
 * chunk must come before the data chunk, and a data chunk with bytes in it ends the walk with an
 * empty string, so nothing after it is looked at.
 */
#include "WaveCheck.h"

#include <QtEndian>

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

QString waveProblem(const QByteArray& file)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return QStringLiteral("it is not a WAV file");
    bool formatSeen = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = little32(file.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > quint32(file.size() - body))
            return QStringLiteral("its %1 chunk runs past the end of the file").arg(QString::fromLatin1(id));
        if (id == "fmt ") {
            // The bit depth is read from bytes 14 and 15 of the body, so 16 are needed.
            if (size < 16)
                return QStringLiteral("its format chunk is too short");
            const quint16 encoding = little16(file.constData() + body);
            const quint16 channels = little16(file.constData() + body + 2);
            const quint16 bits = little16(file.constData() + body + 14);
            if (encoding != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16))
                return QStringLiteral("it is not 8- or 16-bit PCM in one or two channels");
            formatSeen = true;
        } else if (id == "data") {
            if (!formatSeen)
                return QStringLiteral("its samples come before their format");
            if (size == 0)
                return QStringLiteral("it holds no sound");
            return {};
        }
        // Chunks are padded to an even length that their size leaves out: with a body at 20 and a
        // size of 5, the next one starts at 26.
        at = body + size + (size & 1);
    }
    return QStringLiteral("it holds no sound");
}
