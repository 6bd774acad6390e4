/*
 * Adds the sound file rows that depend on Unix file types and permissions, and makes the FIFO and
 * the device link on disk.
 */
#include "tests/SoundFileShapes.h"

#include <sys/stat.h>

bool SoundFileShapes::makeOfThisSystem(const QString& path, Made made)
{
    if (made == Fifo)
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    // Any other shape, Unreadable included, yields false with nothing created.
    return made == LinkToZero && QFile::link(QStringLiteral("/dev/zero"), path);
}

void SoundFileShapes::addRowsOfThisSystem()
{
    QTest::newRow("a FIFO") << int(Fifo) << QByteArray() << qint64(0) << "is not a regular file";
    QTest::newRow("a link to /dev/zero") << int(LinkToZero) << QByteArray() << qint64(0) << "is not a regular file";
    QTest::newRow("unreadable") << int(Unreadable) << wave(1, 16, 4, 4) << qint64(0)
                                << "cannot be read: permission denied";
}
