/*
 * Builds the windows' font and looks for installed Japanese fonts.
 */
#include "platform/UiFont.h"

#include <QFontDatabase>

QFont uiFont()
{
    QFont font;
    font.setFamilies(uiFontFamilies());
    // Set in pixels, the size does not follow the screen's DPI.
    font.setPixelSize(12);
    return font;
}

bool japaneseFontInstalled()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}
