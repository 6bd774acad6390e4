#pragma once

#include <QFile>
#include <QString>

// A file opened for reading without waiting on it, and asked what it is once
// it is open, so that it cannot change in between: a FIFO, a pipe or a
// device in a sound's place can then neither hold the player up nor be read.
struct OpenedFile {
    // What it turned out to be, said of the file ("is a directory"), or an
    // empty string for a regular file, which `file` then reads.
    QString problem;
    qint64 size = 0;
};

// Opens `path` into `file` and says what it is: one that cannot be opened
// "cannot be read: …", then a directory, then anything other than a
// regular file.
OpenedFile openRegularFile(const QString& path, QFile& file);

// "cannot be read: permission denied", from the system's "Permission
// denied".
inline QString cannotBeRead(QString reason)
{
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return QStringLiteral("cannot be read: ") + reason;
}
