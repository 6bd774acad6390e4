#include "platform/Language.h"

// Qt speaks UTF-16 to Windows, and the program's manifest makes UTF-8 the
// code page of everything else: the characters are UTF-8 from the start.
void useUtf8Characters() { }

QString qtTranslationsAdvice()
{
    return QStringLiteral("translations\\qtbase_ja.qm is missing beside the program; install it again");
}
