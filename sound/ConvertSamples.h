#pragma once

#include "SampleFormat.h"
#include "WaveFile.h"

#include <QByteArray>

// `wave`'s sound in `format`: a mono sound goes to both sides, a stereo one
// is mixed down for a mono channel, and the rate is changed by linear
// interpolation, which is good enough for the short noisy effects this plays.
QByteArray convertSamples(const WaveSamples& wave, const SampleFormat& format);
