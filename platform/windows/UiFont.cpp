#include "platform/UiFont.h"

// "ＭＳ Ｐゴシック" by its Japanese name and, as Windows in other languages
// names it, its English one; where it is not installed, the Japanese
// interface font of Windows 10 and 11, then that of the versions before.
QStringList uiFontFamilies()
{
    return { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("Yu Gothic UI"),
        QStringLiteral("Meiryo") };
}

QString japaneseFontAdvice()
{
    return QStringLiteral("add the Japanese Supplemental Fonts from Windows' optional features");
}

// Windows' own font service holds the installed fonts for every program:
// there is nothing to read ahead.
std::jthread readFontConfiguration()
{
    return {};
}
