#include "sound/OpenedFile.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The system's own words for an error, without the full stop that ends them.
QString systemError(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words = length ? QString::fromWCharArray(text, int(length)).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    if (words.endsWith(u'.'))
        words.chop(1);
    return words;
}

} // namespace

OpenedFile openRegularFile(const QString& path, QFile& file)
{
    // Opening waits on nothing: a pipe whose server is busy is refused at
    // once, and a device name such as CON opens the device without reading
    // it. Directories open too, so that they are told as such.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
        GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return { cannotBeRead(systemError(GetLastError())) };
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return { cannotBeRead(QStringLiteral("no descriptor is left for it")) };
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return { cannotBeRead(file.errorString()) };
    }
    // Devices and pipes are not disks; a directory is on one.
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return { QStringLiteral("is not a regular file") };
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information))
        return { cannotBeRead(systemError(GetLastError())) };
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return { QStringLiteral("is a directory") };
    return { {}, qint64((quint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow) };
}
