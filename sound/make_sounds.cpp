// Synthesises the game's sound effects and writes them as WAV files.
//
// Usage: make_sounds OUTPUT_FOLDER
//
// Every sample is computed here from seeded noise, sines, filters and
// envelopes, so the build produces the same bytes on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double TwoPi = 2.0 * std::numbers::pi;

// Players that stop a one-shot sound early (Qt's own sound effect dropped
// its last 115 ms) lose only this silence at its end, nothing audible.
constexpr double OneShotSilence = 0.2;

using Samples = std::vector<double>;

std::size_t samplesFor(double seconds)
{
    return static_cast<std::size_t>(std::lround(seconds * SampleRate));
}

double timeOf(std::size_t index)
{
    return static_cast<double>(index) / SampleRate;
}

// xorshift32: tiny, fast and identical on every platform.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : state_(seed)
    {
    }

    // Uniform in [0, 1).
    double uniform()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ / 4294967296.0;
    }

    double uniform(double low, double high) { return low + (high - low) * uniform(); }

    // White noise sample in [-1, 1).
    double white() { return uniform(-1.0, 1.0); }

private:
    std::uint32_t state_;
};

// Second-order filter after the well-known audio cookbook formulas. It can be
// retuned between samples without losing its state, which is what the
// sweeping filters rely on.
class Biquad {
public:
    enum class Shape { LowPass, HighPass, BandPass };

    Biquad(Shape shape, double hz, double q)
        : shape_(shape)
    {
        tune(hz, q);
    }

    void tune(double hz, double q)
    {
        const double w = TwoPi * hz / SampleRate;
        const double cosW = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        double b0 = 0.0;
        double b1 = 0.0;
        double b2 = 0.0;
        switch (shape_) {
        case Shape::LowPass:
            b0 = b2 = (1.0 - cosW) / 2.0;
            b1 = 1.0 - cosW;
            break;
        case Shape::HighPass:
            b0 = b2 = (1.0 + cosW) / 2.0;
            b1 = -(1.0 + cosW);
            break;
        case Shape::BandPass: // unity gain at the centre
            b0 = alpha;
            b2 = -alpha;
            break;
        }
        const double a0 = 1.0 + alpha;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b2 / a0;
        a1_ = -2.0 * cosW / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double process(double x)
    {
        // Transposed direct form II.
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    Shape shape_;
    double b0_ = 0.0;
    double b1_ = 0.0;
    double b2_ = 0.0;
    double a1_ = 0.0;
    double a2_ = 0.0;
    double z1_ = 0.0;
    double z2_ = 0.0;
};

// A sine whose frequency may change every sample without jumping in phase.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0)
        : phase_(phase)
    {
    }

    double next(double hz)
    {
        const double value = std::sin(phase_);
        phase_ = std::fmod(phase_ + TwoPi * hz / SampleRate, TwoPi);
        return value;
    }

private:
    double phase_;
};

double decay(double t, double timeConstant)
{
    return std::exp(-t / timeConstant);
}

double rise(double t, double duration)
{
    return std::min(1.0, t / duration);
}

// Rounded hump that is zero at both ends of [0, duration].
double bell(double t, double duration)
{
    if (t <= 0.0 || t >= duration)
        return 0.0;
    const double s = std::sin(std::numbers::pi * t / duration);
    return s * s;
}

// Brings the end of a sound smoothly down to exactly zero.
void fadeOut(Samples& samples, double seconds)
{
    const std::size_t length = std::min(samplesFor(seconds), samples.size());
    const std::size_t start = samples.size() - length;
    for (std::size_t i = 0; i < length; ++i) {
        const double remaining = static_cast<double>(length - 1 - i) / static_cast<double>(length);
        samples[start + i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * remaining);
    }
}

void normalise(Samples& samples, double peakDb)
{
    double peak = 0.0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    if (peak == 0.0)
        return;
    const double gain = std::pow(10.0, peakDb / 20.0) / peak;
    for (double& s : samples)
        s *= gain;
}

Samples finishOneShot(Samples samples)
{
    normalise(samples, -1.0);
    samples.resize(samples.size() + samplesFor(OneShotSilence), 0.0);
    return samples;
}

// The explosion as its picture shows it, frame by frame 200 ms apart: a
// fuse that fizzes and crackles louder while its spark grows (frames 1 to
// 3), the bang as the bomb bursts (frame 4), swelling to its loudest with
// the full blast (frame 5), then a roar that darkens and dies away, with the
// crackle of the fire, through the ring, the hole and the scorch (frames 6
// to 8). A bang at the press would come before anything on the screen burst.
Samples bomb()
{
    constexpr double Burst = 0.6;
    constexpr double Blast = 0.8;
    constexpr double Hole = 1.4;
    constexpr double End = 1.6;
    Samples out(samplesFor(End));
    Noise noise(0x5eed0001);
    Biquad hissLowCut(Biquad::Shape::HighPass, 2500.0, 0.7);
    Biquad hissHighCut(Biquad::Shape::LowPass, 9000.0, 0.7);
    Biquad crackleTone(Biquad::Shape::HighPass, 1500.0, 0.7);
    Biquad crackTone(Biquad::Shape::LowPass, 3000.0, 0.7);
    // Two filters in series: a boom free of hiss, a roar that darkens
    // steeply.
    Biquad boomTone(Biquad::Shape::LowPass, 160.0, 0.8);
    Biquad boomTone2(Biquad::Shape::LowPass, 160.0, 0.8);
    Biquad roarTone(Biquad::Shape::LowPass, 3000.0, 0.7);
    Biquad roarTone2(Biquad::Shape::LowPass, 3000.0, 0.7);
    Biquad rumbleTone(Biquad::Shape::LowPass, 500.0, 1.0);
    // The thump's sine would otherwise leave the speaker pushed out, which
    // is heard as a click where the sound is cut short.
    Biquad subsonicCut(Biquad::Shape::HighPass, 30.0, 0.7);
    Oscillator thump;
    double pop = 0.0;
    const double popFade = decay(1.0 / SampleRate, 0.0004);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);

        // Crackles a second: of the fuse, ever more as the spark grows; of
        // the fire, thickest between the ring and the hole.
        const double crackles = t < Burst ? 30.0 + 90.0 * t / Burst : 60.0 * bell(t - Blast, Hole - Blast);
        if (noise.uniform() < crackles / SampleRate)
            pop = noise.uniform(0.4, 1.0);
        pop *= popFade;
        const double crackle = crackleTone.process(pop * noise.white());

        // The fuse: a hiss and its crackles, growing with the spark, gone
        // under the bang.
        const double spark = t < Burst ? rise(t, 0.002) * (0.6 + 0.4 * t / Burst) : bell(t - Burst + 0.02, 0.04);
        const double hiss = hissHighCut.process(hissLowCut.process(noise.white()));
        double sample = (0.12 * hiss + 0.3 * crackle) * spark;

        // The blast: a crack as the bomb bursts, a boom, a roar and a rumble
        // that swell to the full blast and then die away.
        if (t >= Burst) {
            const double since = t - Burst;
            const double after = t - Blast;
            const double swell = t < Blast ? 0.35 + 0.65 * bell(since, 2.0 * (Blast - Burst)) : decay(after, 0.3);
            const double crack = crackTone.process(noise.white()) * rise(since, 0.001) * decay(since, 0.025);
            const double boom = boomTone2.process(boomTone.process(noise.white())) * rise(since, 0.004) * swell;
            const double roarHz = 250.0 + 2750.0 * (t < Blast ? 1.0 : decay(after, 0.3));
            roarTone.tune(roarHz, 0.7);
            roarTone2.tune(roarHz, 0.7);
            const double roar = roarTone2.process(roarTone.process(noise.white())) * rise(since, 0.002) * swell;
            rumbleTone.tune(80.0 + 420.0 * decay(since, 0.35), 1.0);
            const double rumbleLevel = rise(since, 0.01) * (t < Blast ? swell : decay(after, 0.35));
            const double rumble = rumbleTone.process(noise.white()) * rumbleLevel;
            const double body = thump.next(38.0 + 52.0 * decay(since, 0.15)) * rise(since, 0.003) * swell;
            sample += 0.35 * crack + 2.5 * boom + 0.6 * roar + 0.9 * rumble + 0.7 * body + 0.6 * crackle;
        }
        out[i] = subsonicCut.process(sample);
    }
    fadeOut(out, 0.25);
    return finishOneShot(out);
}

// A blade slashing through: its bite is heard at once, as the gash appears
// in one go on the release, then the swish falls in pitch as the blade goes
// on through, under a faint ring of the steel.
Samples knife()
{
    constexpr double Swish = 0.26;
    Samples out(samplesFor(0.3));
    Noise noise(0x5eed0002);
    Biquad biteTone(Biquad::Shape::HighPass, 3000.0, 0.7);
    // Two band-passes in series give a narrower band, so the sweep is heard.
    Biquad swishTone(Biquad::Shape::BandPass, 6000.0, 2.5);
    Biquad swishTone2(Biquad::Shape::BandPass, 6000.0, 2.5);
    Oscillator ringLow;
    Oscillator ringHigh;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double through = std::min(1.0, t / Swish);
        const double centre = 1800.0 + 4200.0 * (1.0 - through) * (1.0 - through);
        swishTone.tune(centre, 2.5);
        swishTone2.tune(centre, 2.5);
        const double swish = swishTone2.process(swishTone.process(noise.white())) * rise(t, 0.002) * decay(t, 0.07);
        const double bite = biteTone.process(noise.white()) * rise(t, 0.001) * decay(t, 0.01);
        const double steel = 0.05 * ringLow.next(3730.0) + 0.03 * ringHigh.next(5610.0);
        const double ring = steel * rise(t, 0.002) * decay(t, 0.06);
        out[i] = swish + 0.35 * bite + ring;
    }
    fadeOut(out, 0.03);
    return finishOneShot(out);
}

// A hammer through glass: a dull thud, a burst of bright noise, and dozens of
// shards ringing at unrelated high pitches, mostly early, each dying fast.
Samples crash()
{
    constexpr int ShardCount = 70;
    constexpr double ShardSpread = 0.6;
    Samples out(samplesFor(0.95));
    Noise noise(0x5eed0003);
    Biquad thudTone(Biquad::Shape::LowPass, 400.0, 0.7);
    Biquad burstTone(Biquad::Shape::HighPass, 2500.0, 0.7);
    Oscillator thud;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double knock = thud.next(70.0 + 40.0 * decay(t, 0.02)) * decay(t, 0.03);
        const double dull = thudTone.process(noise.white()) * decay(t, 0.02);
        const double burst = burstTone.process(noise.white()) * rise(t, 0.001) * decay(t, 0.15);
        out[i] = 0.5 * knock + 1.5 * dull + 0.35 * burst;
    }

    for (int shard = 0; shard < ShardCount; ++shard) {
        // Squaring the draw bunches the shards near the blow.
        const double draw = noise.uniform();
        const double start = 0.003 + ShardSpread * draw * draw;
        const double hz = noise.uniform(2000.0, 9000.0);
        const double overtone = hz * noise.uniform(2.3, 2.9);
        const double timeConstant = noise.uniform(0.012, 0.06);
        const double level = noise.uniform(0.3, 1.0) * (1.0 - 0.6 * start / ShardSpread) * 0.25;
        Oscillator fundamental(noise.uniform(0.0, TwoPi));
        Oscillator upper(noise.uniform(0.0, TwoPi));
        const std::size_t first = samplesFor(start);
        const std::size_t last = std::min(out.size(), first + samplesFor(8.0 * timeConstant));
        for (std::size_t i = first; i < last; ++i) {
            const double t = timeOf(i - first);
            double ring = fundamental.next(hz) * decay(t, timeConstant);
            if (overtone < 10000.0)
                ring += 0.5 * upper.next(overtone) * decay(t, 0.5 * timeConstant);
            out[i] += level * rise(t, 0.0005) * ring;
        }
    }
    fadeOut(out, 0.1);
    return finishOneShot(out);
}

// A steady hiss of escaping gas that plays in a loop. The end is crossfaded
// into the beginning so the seam is inaudible, and the slow wobble completes
// whole cycles over the loop so it also joins up.
Samples poison()
{
    constexpr double Warmup = 0.05; // lets the filters settle before recording
    const std::size_t length = samplesFor(1.8);
    const std::size_t overlap = samplesFor(0.1);
    const std::size_t warmup = samplesFor(Warmup);

    Noise noise(0x5eed0004);
    Biquad lowCut(Biquad::Shape::HighPass, 1800.0, 0.7);
    Biquad highCut(Biquad::Shape::LowPass, 7500.0, 0.7);
    Samples raw(warmup + length + overlap);
    for (double& s : raw)
        s = highCut.process(lowCut.process(noise.white()));
    raw.erase(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(warmup));

    // Sample length-1 is followed by raw[length] on the way into the overlap,
    // so the loop point continues the same noise stream. Equal-power weights
    // keep the level steady because the two streams are uncorrelated.
    Samples out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::size_t i = 0; i < overlap; ++i) {
        const double p = std::numbers::pi / 2.0 * static_cast<double>(i) / static_cast<double>(overlap);
        out[i] = raw[i] * std::sin(p) + raw[length + i] * std::cos(p);
    }

    for (std::size_t i = 0; i < length; ++i) {
        const double cycle = TwoPi * static_cast<double>(i) / static_cast<double>(length);
        out[i] *= 1.0 + 0.08 * std::sin(2.0 * cycle) + 0.05 * std::sin(3.0 * cycle + 1.3);
    }
    normalise(out, -6.0);
    return out;
}

// A gunshot: full-level broadband noise from the very first sample, a
// mid-range body and a low thump, all gone within a few tens of milliseconds.
Samples gun()
{
    Samples out(samplesFor(0.075));
    Noise noise(0x5eed0005);
    Biquad bodyTone(Biquad::Shape::BandPass, 1200.0, 1.0);
    Biquad tailTone(Biquad::Shape::LowPass, 900.0, 0.7);
    Oscillator thump;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double crack = noise.white() * decay(t, 0.005);
        const double body = bodyTone.process(noise.white()) * decay(t, 0.012);
        const double low = thump.next(70.0 + 110.0 * decay(t, 0.01)) * decay(t, 0.02);
        const double tail = tailTone.process(noise.white()) * decay(t, 0.03);
        out[i] = crack + 1.5 * body + 0.6 * low + 0.3 * tail;
    }
    fadeOut(out, 0.02);
    return finishOneShot(out);
}

bool writeWav(const std::filesystem::path& path, const Samples& samples)
{
    constexpr std::uint32_t BytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * BytesPerSample);

    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };

    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4); // format chunk size
    put(1, 2); // PCM
    put(1, 2); // mono
    put(SampleRate, 4);
    put(SampleRate * BytesPerSample, 4); // bytes per second
    put(BytesPerSample, 2); // block align
    put(16, 2); // bits per sample
    tag("data");
    put(dataBytes, 4);
    for (double s : samples) {
        const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put(static_cast<std::uint16_t>(value), 2);
    }

    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: make_sounds OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "make_sounds: cannot create " << folder.string() << ": " << error.message() << '\n';
        return 1;
    }

    const struct {
        const char* name;
        Samples (*make)();
    } sounds[] = {
        { "bomb.wav", bomb },
        { "knife.wav", knife },
        { "crash.wav", crash },
        { "poison.wav", poison },
        { "gun.wav", gun },
    };
    for (const auto& sound : sounds) {
        const std::filesystem::path path = folder / sound.name;
        if (!writeWav(path, sound.make())) {
            std::cerr << "make_sounds: cannot write " << path.string() << '\n';
            return 1;
        }
    }
    return 0;
}
