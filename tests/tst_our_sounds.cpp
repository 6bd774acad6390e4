#include "sound/SoundFile.h"

#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The program's own sounds against the moments of their pictures: loud where
// the picture changes, and not before. The bomb draws a frame every 200 ms
// from the press: its fuse's spark grows until it bursts at 600 ms, blasts
// fully at 800 ms, burns as a ring, a hole and at 1400 ms a scorch, and ends
// at 1600 ms. The knife's gash, the hammer's cracks (a blow takes well under
// a millisecond) and the gun's hole are drawn at once, and the gas hisses in
// a loop for as long as its run.
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);

// Loudness is looked at in 5-ms windows: short enough to tell a shot that
// starts a few milliseconds late.
constexpr int WindowMs = 5;
constexpr double Silent = -std::numeric_limits<double>::infinity();

// One of the program's sounds as the player reads it, from -1 to 1.
struct Sound {
    QString problem;
    int rate = 0;
    std::vector<double> samples;

    qsizetype samplesFor(int ms) const { return qsizetype(ms) * rate / 1000; }
};

Sound load(const QString& name)
{
    Sound sound;
    WaveSamples wave;
    sound.problem = readSoundFile(Built + "/" + name, wave);
    if (sound.problem.isEmpty() && (wave.bits != 16 || wave.channels != 1))
        sound.problem = QStringLiteral("is not 16-bit mono");
    if (!sound.problem.isEmpty())
        return sound;
    sound.rate = wave.rate;
    for (qsizetype at = 0; at + 1 < wave.data.size(); at += 2)
        sound.samples.push_back(qFromLittleEndian<qint16>(wave.data.constData() + at) / 32768.0);
    return sound;
}

double dB(double level)
{
    return level > 0 ? 20 * std::log10(level) : Silent;
}

// The loudness of each window of `sound`, one after another from its start.
std::vector<double> envelope(const Sound& sound)
{
    std::vector<double> levels;
    const qsizetype length = sound.samplesFor(WindowMs);
    for (qsizetype first = 0; first + length <= qsizetype(sound.samples.size()); first += length) {
        double sum = 0;
        for (qsizetype i = first; i < first + length; ++i)
            sum += sound.samples[size_t(i)] * sound.samples[size_t(i)];
        levels.push_back(std::sqrt(sum / double(length)));
    }
    return levels;
}

} // namespace

class TestOurSounds : public QObject {
    Q_OBJECT

private slots:
    // Each row looks at the windows from `fromMs` to `toMs` (0: the end),
    // in dB below the sound's loudest window: the loudest of them must lie
    // within `loudestAtLeast` and `loudestAtMost`, and the quietest must
    // not fall below `quietestAtLeast`.
    void eachSoundIsLoudWhenItsPictureChanges_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fromMs");
        QTest::addColumn<int>("toMs");
        QTest::addColumn<double>("loudestAtLeast");
        QTest::addColumn<double>("loudestAtMost");
        QTest::addColumn<double>("quietestAtLeast");
        const auto row = [](const char* name, const char* file, int fromMs, int toMs, double loudestAtLeast,
                             double loudestAtMost, double quietestAtLeast) {
            QTest::newRow(name) << file << fromMs << toMs << loudestAtLeast << loudestAtMost << quietestAtLeast;
        };
        // Before it bursts the bomb is heard fizzing, but the bang must not
        // come before the blast.
        row("bomb: its fuse fizzes from the press, well below the bang", "bomb.wav", 0, 550, Silent, -10, -35);
        row("bomb: it bangs as it bursts", "bomb.wav", 600, 650, -12, 0, Silent);
        row("bomb: loudest with the full blast", "bomb.wav", 600, 900, 0, 0, Silent);
        row("bomb: it dies away through the ring, the hole and the scorch", "bomb.wav", 900, 1500, Silent, 0, -50);
        row("bomb: over with the animation", "bomb.wav", 1650, 0, Silent, -60, Silent);
        row("knife: its cut from the release", "knife.wav", 0, 10, -6, 0, Silent);
        row("hammer: its crack from the blow", "crash.wav", 0, 10, -6, 0, Silent);
        row("gun: its report from the shot's first sample", "gun.wav", 0, WindowMs, -3, 0, Silent);
        row("gas: its hiss at once, and steady", "poison.wav", 0, 0, Silent, 0, -6);
    }

    void eachSoundIsLoudWhenItsPictureChanges()
    {
        QFETCH(QString, file);
        QFETCH(int, fromMs);
        QFETCH(int, toMs);
        QFETCH(double, loudestAtLeast);
        QFETCH(double, loudestAtMost);
        QFETCH(double, quietestAtLeast);
        const Sound sound = load(file);
        QVERIFY2(sound.problem.isEmpty(), qPrintable(sound.problem));
        const std::vector<double> levels = envelope(sound);
        const double loudest = *std::max_element(levels.begin(), levels.end());
        // Past the sound's end is silence.
        const size_t end = toMs ? std::min(size_t(toMs / WindowMs), levels.size()) : levels.size();
        const size_t first = size_t(fromMs / WindowMs);

        double spanLoudest = Silent;
        double spanQuietest = first < end ? 0 : Silent;
        size_t loudestAt = first;
        size_t quietestAt = first;
        for (size_t i = first; i < end; ++i) {
            const double level = dB(levels[i] / loudest);
            if (level > spanLoudest) {
                spanLoudest = level;
                loudestAt = i;
            }
            if (level < spanQuietest) {
                spanQuietest = level;
                quietestAt = i;
            }
        }
        const auto said = [](const char* which, double level, size_t at) {
            return QStringLiteral("its %1 window there, at %2 ms, is %3 dB").arg(which).arg(at * WindowMs).arg(level, 0, 'f', 1);
        };
        QVERIFY2(spanLoudest >= loudestAtLeast && spanLoudest <= loudestAtMost,
            qPrintable(said("loudest", spanLoudest, loudestAt)));
        QVERIFY2(spanQuietest >= quietestAtLeast, qPrintable(said("quietest", spanQuietest, quietestAt)));
    }

    // Played in a loop, the gas goes on from its end into its start as if
    // there were no seam: the step between the two samples there, and the
    // change in loudness from the 20 ms before it to the 20 ms after it, are
    // no larger than anywhere within the loop.
    void theGasLoopsWithoutASeam()
    {
        const Sound gas = load(QStringLiteral("poison.wav"));
        QVERIFY2(gas.problem.isEmpty(), qPrintable(gas.problem));
        const std::vector<double>& samples = gas.samples;
        const qsizetype count = qsizetype(samples.size());
        const qsizetype length = gas.samplesFor(20);
        QVERIFY(count > 2 * length);

        // Steps a millisecond or more away from the seam: a click there would
        // make the steps beside it large too.
        double largestStep = 0;
        for (qsizetype i = gas.samplesFor(1); i < count - gas.samplesFor(1); ++i)
            largestStep = std::max(largestStep, std::abs(samples[size_t(i)] - samples[size_t(i - 1)]));
        const double seamStep = std::abs(samples.front() - samples.back());
        QVERIFY2(seamStep <= largestStep,
            qPrintable(QStringLiteral("a step of %1 across the seam, of %2 at most within").arg(seamStep).arg(largestStep)));

        // The energy of the samples before each point, played twice round.
        std::vector<double> energy { 0 };
        for (qsizetype i = 0; i < 2 * count; ++i) {
            const double sample = samples[size_t(i % count)];
            energy.push_back(energy.back() + sample * sample);
        }
        const auto change = [&energy, length](qsizetype at) {
            const double before = energy[size_t(at)] - energy[size_t(at - length)];
            const double after = energy[size_t(at + length)] - energy[size_t(at)];
            return std::abs(10 * std::log10(before / after));
        };
        double largestChange = 0;
        for (qsizetype at = length; at + length <= count; ++at)
            largestChange = std::max(largestChange, change(at));
        const double seamChange = change(count);
        QVERIFY2(seamChange <= largestChange,
            qPrintable(QStringLiteral("%1 dB louder or quieter across the seam, %2 dB at most within")
                           .arg(seamChange, 0, 'f', 2)
                           .arg(largestChange, 0, 'f', 2)));
    }

    // None is clipped at full scale, none leans to one side, and each sound
    // played once ends in a silence that a player may cut short without
    // losing anything heard.
    void noneClipsOrLeansToOneSide_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("once");
        QTest::newRow("bomb") << "bomb.wav" << true;
        QTest::newRow("knife") << "knife.wav" << true;
        QTest::newRow("hammer") << "crash.wav" << true;
        QTest::newRow("gas") << "poison.wav" << false;
        QTest::newRow("gun") << "gun.wav" << true;
    }

    void noneClipsOrLeansToOneSide()
    {
        QFETCH(QString, file);
        QFETCH(bool, once);
        const Sound sound = load(file);
        QVERIFY2(sound.problem.isEmpty(), qPrintable(sound.problem));
        double peak = 0;
        double sum = 0;
        for (const double sample : sound.samples) {
            peak = std::max(peak, std::abs(sample));
            sum += sample;
        }
        QVERIFY2(dB(peak) <= -0.5, qPrintable(QStringLiteral("peaks at %1 dB").arg(dB(peak), 0, 'f', 2)));
        const double mean = sum / double(sound.samples.size());
        QVERIFY2(std::abs(mean) <= 0.01, qPrintable(QStringLiteral("its mean is %1").arg(mean)));
        if (once) {
            const auto lastSound = std::find_if(sound.samples.rbegin(), sound.samples.rend(), [](double s) { return s != 0; });
            const qsizetype silence = lastSound - sound.samples.rbegin();
            QVERIFY2(silence >= sound.samplesFor(150),
                qPrintable(QStringLiteral("it ends in %1 ms of silence").arg(silence * 1000 / sound.rate)));
        }
    }
};

QTEST_GUILESS_MAIN(TestOurSounds)
#include "tst_our_sounds.moc"
