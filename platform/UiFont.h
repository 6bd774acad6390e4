#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <thread>

// The windows' font: a 12-pixel Japanese Gothic, with the Japanese fonts the
// system has standing in where "ＭＳ Ｐゴシック" is not installed.
QFont uiFont();
// The font's families, most wanted first, as this system names them.
QStringList uiFontFamilies();

// Whether any installed font can show the program's Japanese texts; without
// one they show as empty boxes.
bool japaneseFontInstalled();
// What the user can do about it, in this system's terms.
QString japaneseFontAdvice();

// Reads the font configuration and the installed fonts' caches on a thread
// of its own, where the system has them to read: Qt reads them when it
// first looks for a font, which takes about half as long as Qt's own start;
// begun before the application object, the reading is done while Qt
// connects to the display. Join the thread, if any, once Qt stands.
std::jthread readFontConfiguration();
