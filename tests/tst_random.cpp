#include "FixedClock.h"

#include "components/Random.h"

#include <QTest>

#include <cstdint>

// The program's random source: a linear congruential generator whose seed
// the hammer takes from the time of day.
class TestRandom : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        Random::setClock(nullptr);
        Random::setSeed(0);
    }

    void nextRandom_data()
    {
        QTest::addColumn<std::uint32_t>("seed");
        QTest::addColumn<std::int32_t>("n");
        QTest::addColumn<std::int32_t>("result");
        QTest::addColumn<std::uint32_t>("nextSeed");
        // 0·134775813 + 1 = 1; 1·7 / 2^32 < 1.
        QTest::newRow("start of the program") << 0u << 7 << 0 << 1u;
        // The seed moves on even when nothing is drawn from it.
        QTest::newRow("n = 0") << 1u << 0 << 0 << 134775814u;
        // 134775814·134775813 + 1 = 18164519904586783, less 4229256·2^32.
        QTest::newRow("n = 1") << 134775814u << 1 << 0 << 3698175007u;
        // (2^32 − 1)·134775813 + 1 ≡ 2^32 − 134775812 = 4160191484;
        // 416019148400 / 2^32 = 96.86.
        QTest::newRow("seed 2^32 - 1 wraps") << 0xFFFFFFFFu << 100 << 96 << 4160191484u;
        // 12345·134775813 + 1 = 1663807411486, less 387·2^32 = 1655067934;
        // 1655067934000 / 2^32 = 385.35.
        QTest::newRow("seed 12345") << 12345u << 1000 << 385 << 1655067934u;
        // 2^31 times an odd number is 2^31 again, plus 1; and
        // (2^31 + 1)(2^31 − 1) / 2^32 = (2^62 − 1) / 2^32 just below 2^30.
        QTest::newRow("largest n") << 0x80000000u << 0x7FFFFFFF << 1073741823 << 0x80000001u;
    }

    void nextRandom()
    {
        QFETCH(std::uint32_t, seed);
        QFETCH(std::int32_t, n);
        QFETCH(std::int32_t, result);
        QFETCH(std::uint32_t, nextSeed);
        Random::setSeed(seed);
        QCOMPARE(NextRandom(n), result);
        QCOMPARE(Random::seed(), nextSeed);
    }

    void reseedTakesTheTimeOfDay()
    {
        {
            FixedClock clock(((12 * 60 + 34) * 60 + 56) * 1000 + 789);
            Random::setSeed(99);
            ReseedRandom();
            QCOMPARE(Random::seed(), 45296789u);
            QCOMPARE(clock.reads, 1);
        }
        // Back on the real clock: some time within the day.
        ReseedRandom();
        QVERIFY(Random::seed() < 24u * 60 * 60 * 1000);
    }
};

QTEST_MAIN(TestRandom)
#include "tst_random.moc"
