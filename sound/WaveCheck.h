#pragma once

#include <QByteArray>
#include <QString>

// Why `file` is not a sound the player can play (a PCM WAV file with 8- or
// 16-bit samples and some sound in it), or an empty string when it is.
// Qt's sound effect never finishes loading a broken file and then hangs when
// it is destroyed, so files are checked before they reach it.
QString waveProblem(const QByteArray& file);
