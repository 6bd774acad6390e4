#pragma once

#include <QFont>

#include <thread>

// The windows' font: a 12-pixel Japanese Gothic, with the Japanese fonts a
// Linux desktop has standing in for the Windows one.
QFont uiFont();

// Whether any installed font can show the program's Japanese texts; without
// one they show as empty boxes.
bool japaneseFontInstalled();

// Reads the font configuration and the installed fonts' caches on a thread
// of its own. Qt reads them when it first looks for a font, which takes
// about half as long as Qt's own start; begun before the application object,
// the reading is done while Qt connects to the display.
std::jthread readFontConfiguration();
