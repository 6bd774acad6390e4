/*
 * Opens a path and accepts it only if the open descriptor turns out to be a regular file,
 * returning its size or the problem.
 */
#include "sound/OpenedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromStdString(std::generic_category().message(errno));
}

} // namespace

OpenedFile openRegularFile(const QString& path, QFile& file)
{
    // Opened without waiting, so that a FIFO cannot hold the player up.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return { cannotBeRead(systemError()) };
    // Once this succeeds the QFile closes the descriptor, also after the error returns below.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return { cannotBeRead(file.errorString()) };
    }
    struct stat status;
    // Asks about the descriptor, not the path, so the answer holds for the very file that was
    // opened.
    if (::fstat(descriptor, &status) != 0)
        return { cannotBeRead(systemError()) };
    if (S_ISDIR(status.st_mode))
        return { QStringLiteral("is a directory") };
    if (!S_ISREG(status.st_mode))
        return { QStringLiteral("is not a regular file") };
    return { {}, qint64(status.st_size) };
}
