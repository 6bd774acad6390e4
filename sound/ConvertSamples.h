#pragma once

#include "WaveFile.h"

#include <QAudioFormat>
#include <QByteArray>

// The formats convertSamples() makes: 16-bit samples at `rate` in one or two
// channels.
QAudioFormat int16Format(int rate, int channels);

// `wave`'s sound in `format`, which has 16-bit samples in one or two
// channels: a mono sound goes to both sides, a stereo one is mixed down for
// a mono channel, and the rate is changed by linear interpolation, which is
// good enough for the short noisy effects this plays.
QByteArray convertSamples(const WaveSamples& wave, const QAudioFormat& format);
