#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <QtEndian>

// What a user may have put in a sound's place, and what the player says of
// it: the table of files of every shape that the sound suites share, the
// player's own files among them.
namespace SoundFileShapes {

// How a test puts something in a sound's place.
enum Made { Written, Directory, Fifo, LinkToZero, Unreadable };

// What only some systems can put there, a FIFO or a link to a device; false
// where this system cannot. Each system's file has its own.
bool makeOfThisSystem(const QString& path, Made made);

// The table's rows of what this system alone puts there.
void addRowsOfThisSystem();

// Makes `path` as `made` says; a written file holds `contents`, followed by
// a hole up to `size` where that is not zero.
inline bool makeFile(const QString& path, Made made, const QByteArray& contents, qint64 size)
{
    switch (made) {
    case Directory:
        return QDir().mkdir(path);
    case Fifo:
    case LinkToZero:
        return makeOfThisSystem(path, made);
    default:
        break;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || (size && !file.resize(size)))
        return false;
    return made != Unreadable || file.setPermissions({});
}

// A WAV file's bytes: a format chunk, then a data chunk that declares
// `dataSize` bytes and holds `dataPresent`.
inline QByteArray wave(quint16 encoding, quint16 bits, quint32 dataSize, qsizetype dataPresent, quint32 rate = 22050)
{
    QByteArray format(16, '\0');
    qToLittleEndian<quint16>(encoding, format.data());
    qToLittleEndian<quint16>(1, format.data() + 2);
    qToLittleEndian<quint32>(rate, format.data() + 4);
    qToLittleEndian<quint16>(bits, format.data() + 14);
    QByteArray file = "RIFF" + QByteArray(4, '\0') + "WAVE" + "fmt " + QByteArray(4, '\0') + format + "data"
        + QByteArray(4, '\0') + QByteArray(dataPresent, '\1');
    qToLittleEndian<quint32>(16, file.data() + 16);
    qToLittleEndian<quint32>(dataSize, file.data() + 40);
    return file;
}

// The table's columns and rows: what is made (a Made), what a written file
// holds, the size a hole makes it where not zero, and what the player says
// of it (nothing for a file it plays). `ourOwnSound` is one of the
// program's own files.
inline void addRows(const QByteArray& ourOwnSound)
{
    QTest::addColumn<int>("made");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("problem");
    const QByteArray text = "just some words, not a sound at all";
    const qint64 twoGb = qint64(1) << 31;
    const qint64 largest = 16 * 1024 * 1024;
    const auto row = [](const char* name, const QByteArray& contents, const QString& problem, qint64 size = 0) {
        QTest::newRow(name) << int(Written) << contents << size << problem;
    };
    row("our own sound", ourOwnSound, "");
    row("8-bit", wave(1, 8, 4, 4), "");
    row("the lowest rate", wave(1, 16, 4, 4, 8000), "");
    row("the highest rate", wave(1, 16, 4, 4, 192000), "");
    row("a minute", wave(1, 8, 480000, 480000, 8000), "");
    row("a minute and a frame", wave(1, 8, 480001, 480001, 8000), "lasts longer than 60 s");
    row("empty", {}, "is not a WAV file");
    row("text", text, "is not a WAV file");
    row("samples cut short", wave(1, 16, 400, 10), "declares a chunk of 400 bytes at byte 36, more than the file holds");
    row("2 GB declared over a short file", wave(1, 16, quint32(twoGb), 10),
        "declares a chunk of 2147483648 bytes at byte 36, more than the file holds");
    row("compressed", wave(2, 4, 4, 4), "is not 8- or 16-bit PCM in one or two channels");
    row("no samples", wave(1, 16, 0, 0), "holds no sound");
    row("half a sample", wave(1, 16, 1, 1), "holds no sound");
    row("header only", wave(1, 16, 0, 0).left(36), "holds no sound");
    for (const quint32 rate : { 0, 1, 2, 10'000'000 }) {
        row(qPrintable(QStringLiteral("rate %1 Hz").arg(rate)), wave(1, 16, 4, 4, rate),
            QStringLiteral("declares a sample rate of %1 Hz, outside 8000 to 192000 Hz").arg(rate));
    }
    row("16 MB", wave(1, 16, quint32(largest - 44), 4), "lasts longer than 60 s", largest);
    row("16 MB and a byte", wave(1, 16, 4, 4), "is larger than 16 MB", largest + 1);
    row("2 GB sparse", wave(1, 16, 4, 4), "is larger than 16 MB", twoGb);
    row("2 GB sparse, not a WAV", text, "is not a WAV file", twoGb);
    QTest::newRow("a directory") << int(Directory) << QByteArray() << qint64(0) << "is a directory";
    addRowsOfThisSystem();
}

} // namespace SoundFileShapes
