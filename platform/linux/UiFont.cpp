#include "platform/UiFont.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

QFont uiFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic") });
    font.setPixelSize(12);
    return font;
}

bool japaneseFontInstalled()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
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
