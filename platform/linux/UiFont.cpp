#include "platform/UiFont.h"

#include <fontconfig/fontconfig.h>

QStringList uiFontFamilies()
{
    return { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("IPAGothic") };
}

QString japaneseFontAdvice()
{
    return QStringLiteral("install one, such as fonts-ipafont-gothic");
}

// Fontconfig keeps the configuration it reads first for the whole process,
// and reading it from two threads at once is safe: the one that ends second
// drops its own.
std::jthread readFontConfiguration()
{
    return std::jthread([] { FcInit(); });
}
