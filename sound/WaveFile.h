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

// What the player takes from a file: the rates sound cards play, and no
// more than a sound effect lasts, so that a sound converted for the output
// stays small whatever the file declares.
namespace WaveLimits {
constexpr quint32 LowestRate = 8000;
constexpr quint32 HighestRate = 192000;
constexpr quint32 LongestSeconds = 60;
}

// How many bytes startsLikeWave() needs.
constexpr qsizetype WaveHeaderBytes = 12;

// Whether `start`, the first bytes of a file, begin as a WAV file's do.
bool startsLikeWave(const QByteArray& start);

// Reads `file` into `samples` when it is a sound the player can play (a PCM
// WAV file with 8- or 16-bit samples in one or two channels, within the
// limits above, with some sound in it). Returns what is wrong with it, said
// of the file ("is not a WAV file"), or an empty string when nothing is.
QString readWave(const QByteArray& file, WaveSamples& samples);
