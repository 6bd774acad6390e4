#include "platform/Messages.h"

#include <QtGlobal>

#include <windows.h>

void Messages::show(const QString& line, bool ending)
{
    if (!ending) {
        qWarning("gusharin: %s", qUtf8Printable(line));
        return;
    }
    // The box bears the program's name as its caption.
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(line.utf16()), L"ぐしゃりん", MB_OK | MB_ICONERROR);
}
