#include "platform/Messages.h"

#include <QtGlobal>

#include <windows.h>

void Messages::say(const QString& line)
{
    qWarning("gusharin: %s", qUtf8Printable(line));
}

void Messages::sayBeforeEnding(const QString& line)
{
    // The box bears the program's name as its caption.
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(line.utf16()), L"ぐしゃりん", MB_OK | MB_ICONERROR);
}
