/*
 * Feeds small tables of interleaved 16-bit samples to toEngineSamples and compares the whole float
 * output with the row's expected values. Qt Test fills the table from the _data slot, then runs
 * the test slot once for each row. The rows cover equal, greater and smaller channel counts on the
 * engine's side.
 */
#include "sound/windows/EngineSamples.h"

#include <QList>
#include <QTest>

#include <cstdint>
#include <vector>

// The channel's 16-bit frames as Windows' audio engine takes them: floats,
// in as many channels as the device has.
class TestEngineSamples : public QObject {
    Q_OBJECT

private slots:
    void framesGoToTheEnginesChannels_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("engineChannels");
        QTest::addColumn<QList<float>>("engine");
        QTest::newRow("mono to both sides") << QList<int> { 16384, -32768 } << 1 << 2
                                            << QList<float> { 0.5f, 0.5f, -1, -1 };
        // Full scale is 32768 on both sides of zero, so 8192 gives 0.25 and the largest sample
        // stays just below 1.
        QTest::newRow("stereo kept apart") << QList<int> { 8192, -8192, 32767, 0 } << 2 << 2
                                           << QList<float> { 0.25f, -0.25f, 32767 / 32768.0f, 0 };
        // The sides are averaged, not summed: (0.5 - 0.25) / 2 = 0.125.
        QTest::newRow("stereo mixed for one channel") << QList<int> { 16384, -8192 } << 2 << 1 << QList<float> { 0.125f };
        QTest::newRow("mono as it is") << QList<int> { -16384 } << 1 << 1 << QList<float> { -0.5f };
        QTest::newRow("front left and right of six, the rest silent")
            << QList<int> { 16384, -16384 } << 2 << 6 << QList<float> { 0.5f, -0.5f, 0, 0, 0, 0 };
    }

    void framesGoToTheEnginesChannels()
    {
        QFETCH(QList<int>, samples);
        QFETCH(int, channels);
        QFETCH(int, engineChannels);
        QFETCH(QList<float>, engine);
        const std::vector<std::int16_t> in(samples.begin(), samples.end());
        // A row must hold whole frames, as the division drops a remainder: four stereo samples
        // make two frames.
        const std::size_t frames = in.size() / std::size_t(channels);
        // Filled with a value no sample becomes, so that a channel left
        // unwritten shows.
        std::vector<float> out(frames * std::size_t(engineChannels), 7.0f);
        toEngineSamples(in.data(), channels, frames, out.data(), engineChannels);
        // The expected values are fractions over powers of two, which floats hold exactly, so no
        // tolerance is needed.
        QCOMPARE(QList<float>(out.begin(), out.end()), engine);
    }
};

QTEST_GUILESS_MAIN(TestEngineSamples)
#include "tst_engine_samples.moc"
