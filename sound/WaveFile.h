#pragma once

#include <QByteArray>
#include <QString>

// A WAV file's sound as the file stores it: frames of one or two
// interleaved channels, with 8-bit unsigned or 16-bit signed little-endian
// samples.
struct WaveSamples {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    QByteArray data;
};

// Reads `file` into `samples` when it is a sound the player can play (a PCM
// WAV file with 8- or 16-bit samples in one or two channels and some sound
// in it). Returns why it is not, or an empty string when it is.
QString readWave(const QByteArray& file, WaveSamples& samples);
