#include "UiFont.h"

#include <QFontDatabase>
#include <QStringList>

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
