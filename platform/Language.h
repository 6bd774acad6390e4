#pragma once

#include <QString>

// The program speaks Japanese in any locale: its characters are UTF-8 for
// everything the system shows of it, and Qt's own dialogs speak Japanese
// too.

// Makes the characters UTF-8 before Qt reads the locale, keeping the user's
// language and formats.
void useUtf8Characters();

// What the user can do when Qt's Japanese texts cannot be found, in this
// system's terms.
QString qtTranslationsAdvice();
