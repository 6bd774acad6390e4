#pragma once

#include "WaveFile.h"

#include <QString>

// The largest sound file the player reads: far more than a sound effect
// needs, and little enough to read at once.
constexpr qint64 LargestSoundFile = 16 * 1024 * 1024;

// Reads the WAV file at `path` into `samples`. A sound file is outside input,
// which a user may have replaced with anything: what it is, whether it may
// be read, how it begins and how large it is are all looked at before its
// samples are read, and no more than LargestSoundFile is ever read. Returns
// what is wrong with it, said of the file ("is a directory"), or an empty
// string when nothing is.
QString readSoundFile(const QString& path, WaveSamples& samples);
