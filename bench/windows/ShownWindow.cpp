#include "bench/ShownWindow.h"

#include <QString>

#include <windows.h>

// Windows keeps every top-level window in one list for all programs.
ShownWindows::ShownWindows() = default;
ShownWindows::~ShownWindows() = default;

bool ShownWindows::isOpen() const
{
    return true;
}

bool ShownWindows::shows(const QByteArray& title)
{
    const QString name = QString::fromUtf8(title);
    const HWND window = FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(name.utf16()));
    return window && IsWindowVisible(window);
}
