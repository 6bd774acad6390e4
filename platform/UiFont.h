#pragma once

#include <QFont>

// The windows' font: a 12-pixel Japanese Gothic, with the Japanese fonts a
// Linux desktop has standing in for the Windows one.
QFont uiFont();

// Whether any installed font can show the program's Japanese texts; without
// one they show as empty boxes.
bool japaneseFontInstalled();
