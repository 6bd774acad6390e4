#include "SoundFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace {

// "cannot be read: permission denied", from the system's "Permission denied".
QString cannotBeRead(QString reason)
{
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return "cannot be read: " + reason;
}

QString systemError()
{
    return QString::fromStdString(std::generic_category().message(errno));
}

} // namespace

QString readSoundFile(const QString& path, WaveSamples& samples)
{
    // Opened without waiting, so that a FIFO in a sound's place cannot hold
    // the player up, and asked what it is once it is open, so that it cannot
    // change in between.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return cannotBeRead(systemError());
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return cannotBeRead(file.errorString());
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return cannotBeRead(systemError());
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("is a directory");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file");

    QByteArray contents = file.read(WaveHeaderBytes);
    if (file.error() != QFileDevice::NoError)
        return cannotBeRead(file.errorString());
    if (!startsLikeWave(contents))
        return QStringLiteral("is not a WAV file");
    if (status.st_size > LargestSoundFile)
        return QStringLiteral("is larger than %1 MB").arg(LargestSoundFile / (1024 * 1024));
    contents += file.read(qMax<qint64>(0, status.st_size - contents.size()));
    if (file.error() != QFileDevice::NoError)
        return cannotBeRead(file.errorString());
    return readWave(contents, samples);
}
