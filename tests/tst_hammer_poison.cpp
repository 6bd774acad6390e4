/*
 * Checks the hammer's cracks and the gas's strokes against results worked out separately. Lcg
 * replays the random draws, predictBlow() turns them into crack points and drawCracks() into a
 * picture, which is compared with what RecordedBlow kept of the real blow. Most of the tests run a
 * tool bare on a Canvas, where the letEventsRun hook marks each point at which the tool would let
 * events run and can refuse to go on; the "through the surface" tests and the refused actions use
 * real mouse events on a PlayFixture. The generator's seed, its clock and Busy are globals, so the
 * order of seeding and drawing matters and cleanup() resets them.
 */
#include "BareTool.h"
#include "FixedClock.h"
#include "Pixels.h"
#include "PlayFixture.h"
#include "RecordedSounds.h"

#include "components/Random.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "desktop/Hammer.h"
#include "desktop/Poison.h"

#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <utility>

using namespace Pixels;

namespace {

const QRgb Blue = qRgb(0, 0, 255);
// The same blue as above in the other byte order: a TColor holds blue in its third byte, where a
// QRgb holds red. Pens and brushes take the TColor, pixel checks the QRgb.
const TColor clBlue = 0x00FF0000;


bool allOf(const QImage& image, QRgb colour)
{
    return countOf(image, colour) == image.width() * image.height();
}

// The generator the program is meant to have, kept apart from its code so
// that the expectations below do not come from the code under test.
struct Lcg {
    // Unsigned, so that the multiplication wraps modulo 2^32, which the generator depends on.
    std::uint32_t seed;

    // Scales the new seed to 0 … n - 1 by keeping the upper half of a 64-bit product. With seed
    // 12345 the next seed is 1655067934, and for n = 7 the product divided by 2^32 is 2.69, so the
    // result is 2. For n = 0 the result is 0, but the seed still moves on.
    std::int32_t next(std::int32_t n)
    {
        seed = seed * 134775813u + 1u;
        return std::int32_t((std::uint64_t(seed) * std::uint32_t(n)) >> 32);
    }

    // The range asked for has no effect on the seed, so drawing from 1 stands for a draw of any
    // range and only the number of draws counts.
    void skip(int draws)
    {
        for (int i = 0; i < draws; ++i)
            next(1);
    }
};

struct Crack {
    QPoint end;
    // From 1 to 10 in a predicted crack, which then has one bend fewer than it has segments.
    int segments = 0;
    // The points between the start and the end, and where each would lie
    // on the straight course without jitter.
    QList<QPoint> bends;
    // Runs parallel to `bends`: the same index means the same bend.
    QList<QPoint> straight;
};

// The cracks a blow at `press` should draw, given the seed before the blow
// and the time of day it reseeds from.
QList<Crack> predictBlow(std::uint32_t seedBefore, std::uint32_t timeOfDay, QPoint press)
{
    Lcg random { seedBefore };
    // Drawn before the reseed on the next line, so the count depends on the old seed and
    // everything after it on the time of day.
    const int count = random.next(7) + 4;
    random.seed = timeOfDay;
    QList<Crack> cracks;
    for (int i = 0; i < count; ++i) {
        Crack crack;
        // Whole degrees from 0 to 358. The precision matters because the end is cut to whole
        // pixels below: at 60° the exact cosine gives 50, and a value a hair under it would give
        // 49.
        const long double radians = static_cast<long double>(random.next(359)) * std::numbers::pi_v<long double> / 180;
        crack.end = press + QPoint(int(std::cos(radians) * 100), int(std::sin(radians) * 100));
        crack.segments = random.next(10) + 1;
        // Integer division, so the steps may fall short of the end and the last segment takes up
        // the rest. An end 100 away in 3 segments gives steps of 33, bends at 33 and 66, and a
        // last segment of 34.
        const int stepY = (crack.end.y() - press.y()) / crack.segments;
        const int stepX = (crack.end.x() - press.x()) / crack.segments;
        for (int j = 1; j < crack.segments; ++j) {
            const QPoint course(press.x() + stepX * j, press.y() + stepY * j);
            // The range grows with every second bend, as j / 2 is a whole number. The first bend
            // has j / 2 = 0 and no jitter, yet uses up a draw; with a step of 20 the third has j /
            // 2 = 1 and a jitter of 0 to 19. Y must be drawn before X, or the two would swap
            // values.
            const int jitterY = random.next(std::abs(j / 2 * stepY));
            const int jitterX = random.next(std::abs(j / 2 * stepX));
            crack.straight << course;
            crack.bends << course + QPoint(jitterX, jitterY);
        }
        cracks << crack;
    }
    return cracks;
}

// A white picture with the first `upTo` of the cracks drawn as thin black lines.
QImage drawCracks(QSize size, QPoint press, const QList<Crack>& cracks, qsizetype upTo)
{
    // The pen is left as a new Canvas has it. Since the blow itself also draws through a Canvas, a
    // difference between the pictures points to other points or another pen, not to another way of
    // drawing a line.
    Canvas expected(size);
    for (qsizetype i = 0; i < upTo; ++i) {
        expected.MoveTo(press.x(), press.y());
        for (const QPoint& bend : cracks[i].bends)
            expected.LineTo(bend.x(), bend.y());
        expected.LineTo(cracks[i].end.x(), cracks[i].end.y());
    }
    return expected.image();
}

// A blow on a white picture, with the picture kept after every crack.
struct RecordedBlow {
    // The blow runs to its end inside the constructor. A stopAtCall of 0 never refuses, because
    // the list already holds one picture when its size is compared.
    RecordedBlow(QSize size, QPoint press, int stopAtCall = 0)
        : picture(size)
    {
        // A pen no crack should have, so the picture comes out right only if the blow sets both
        // colour and width itself.
        picture.Pen.Color = clRed;
        picture.Pen.Width = 7;
        BareTool tool("hammer", picture, sounds);
        tool.letEventsRun = [&] {
            // A shared copy that parts from the canvas as soon as the next crack is drawn, so each
            // entry stays as it was at its call.
            afterCrack << picture.image();
            return int(afterCrack.size()) != stopAtCall;
        };
        result = Hammer::HammerBlow(tool.context, press);
    }

    Canvas picture;
    RecordedSounds sounds;
    QList<QImage> afterCrack;
    bool result = false;
};

// A picture that the poison must cover: black with white and red squares.
void paintPattern(Canvas& picture)
{
    // Blocks of 4 by 4 pixels take their colour from the sum of their column and row: (5, 2) lies
    // in block 1 + 0 and is white, (8, 0) in block 2 + 0 and is red. The corner block is black, so
    // even a picture of one pixel does not start in the poison's white.
    paintPixels(picture, [](int x, int y) { return (x / 4 + y / 4) % 3 == 0 ? Black : (x / 4 + y / 4) % 3 == 1 ? White : Red; });
}

struct PoisonCalls {
    int count = 0;
    // Starts true and is only ever combined with "and", so a single call made while the tool is
    // not busy leaves it false for good.
    bool alwaysBusy = true;
    QList<QImage> pictures;
};

} // namespace

class TestHammerPoison : public QObject {
    Q_OBJECT

private slots:
    // A failed check returns from its test at once, so the resets are made here and not at the end
    // of each test. Tests that set no seed of their own start from 0 whatever ran before them.
    void cleanup()
    {
        Random::setClock(nullptr);
        Random::setSeed(0);
        Busy = false;
    }

    void blowFollowsTheRandomSource_data()
    {
        QTest::addColumn<std::uint32_t>("seed");
        QTest::addColumn<std::uint32_t>("timeOfDay");
        QTest::addColumn<int>("cracks");
        // The count is 4 + 7·(next seed) / 2^32: next seeds 1, 1655067934
        // and 4160191484 (see tst_random) give 4, 4 + 2 and 4 + 6.
        QTest::newRow("first blow, at midnight") << 0u << 0u << 4;
        // Times are milliseconds since midnight; this one is 12:34:56.789. It has the same seed as
        // the row above and so the same count, but its cracks run elsewhere.
        QTest::newRow("first blow, afternoon") << 0u << 45296789u << 4;
        QTest::newRow("seed 12345") << 12345u << 45296789u << 6;
        QTest::newRow("most cracks, just before midnight") << 0xFFFFFFFFu << 86399999u << 10;
        QTest::newRow("morning") << 0xFFFFFFFFu << 31415926u << 10;
    }

    void blowFollowsTheRandomSource()
    {
        QFETCH(std::uint32_t, seed);
        QFETCH(std::uint32_t, timeOfDay);
        QFETCH(int, cracks);
        const QSize size(300, 300);
        // In the middle, so that no crack leaves the picture and every bend can be read back. Ends
        // lie at most 100 away. The furthest bend comes with 9 segments of 11 pixels: 88 along the
        // course and up to 43 of jitter make 131, which is 281 at most.
        const QPoint press(150, 150);
        const QList<Crack> expected = predictBlow(seed, timeOfDay, press);
        // Holds the prediction to the table's count, worked out by hand, before it is used to
        // judge the blow.
        QCOMPARE(int(expected.size()), cracks);

        FixedClock clock(timeOfDay);
        Random::setSeed(seed);
        RecordedBlow blow(size, press);

        QVERIFY(blow.result);
        QCOMPARE(blow.sounds.calls, QStringList { "once crash.wav" });
        // One reading of the clock means one reseed for the whole blow.
        QCOMPARE(clock.reads, 1);
        // The events ran once after each crack, and each crack was complete by then.
        QCOMPARE(int(blow.afterCrack.size()), cracks);
        // Picture i must show exactly the first i + 1 cracks, which also fixes the order they are
        // drawn in.
        for (int i = 0; i < cracks; ++i) {
            const QImage& picture = blow.afterCrack[i];
            QVERIFY2(picture == drawCracks(size, press, expected, i + 1), qPrintable(QStringLiteral("crack %1").arg(i)));
            const Crack& crack = expected[i];
            QCOMPARE(picture.pixel(crack.end), Black);
            for (int j = 0; j < crack.bends.size(); ++j) {
                // Jitter only pushes a bend right and down of its course.
                QVERIFY(crack.bends[j].x() >= crack.straight[j].x());
                QVERIFY(crack.bends[j].y() >= crack.straight[j].y());
                QCOMPARE(picture.pixel(crack.bends[j]), Black);
            }
        }
        const QImage& picture = blow.picture.image();
        // Nothing but black and white: no trace of the red pen set beforehand, and no blended
        // pixels at the edges of a line.
        QCOMPARE(countOf(picture, Black) + countOf(picture, White), size.width() * size.height());
        QCOMPARE(blow.picture.Pen.Color, clBlack);
        QCOMPARE(blow.picture.Pen.Width, 1);
        // The blow must use exactly the predicted number of draws: an angle and a segment count
        // for each crack, and two more for each bend. A crack of 4 segments takes 2 + 2 · 3 = 8.
        QCOMPARE(Random::seed(), [&] {
            Lcg after { timeOfDay };
            for (const Crack& crack : expected)
                after.skip(2 + 2 * (crack.segments - 1));
            return after.seed;
        }());
    }

    void crackCountStaysInRange()
    {
        // The count comes from the seed left by whatever came before.
        FixedClock clock(45296789);
        std::set<int> counts;
        // Chosen so that together they give all seven counts; the checks after the loop fail if a
        // change to this list loses one.
        const std::uint32_t seeds[] = { 0u, 1u, 0x12345678u, 0x24924924u, 0x49249249u, 0x6DB6DB6Du, 0x92492492u,
            0xB6DB6DB6u, 0xDB6DB6DBu, 0xFFFFFFFEu, 0xFFFFFFFFu };
        for (std::uint32_t seed : seeds) {
            Lcg random { seed };
            const int expected = random.next(7) + 4;
            Random::setSeed(seed);
            RecordedBlow blow(QSize(300, 300), QPoint(150, 150));
            QCOMPARE(int(blow.afterCrack.size()), expected);
            QVERIFY(expected >= 4 && expected <= 10);
            counts.insert(expected);
        }
        // Every count from 4 to 10 came up.
        QCOMPARE(counts.size(), std::size_t(7));
        QCOMPARE(*counts.begin(), 4);
        QCOMPARE(*counts.rbegin(), 10);
    }

    void cracksOfOneBlowDiffer()
    {
        // Even on a clock that never moves, the blow reseeds only once, so
        // the cracks after the first do not retrace it.
        FixedClock clock(45296789);
        Random::setSeed(0xFFFFFFFF);
        RecordedBlow blow(QSize(300, 300), QPoint(150, 150));
        QCOMPARE(int(blow.afterCrack.size()), 10);
        // A crack that retraced earlier ones would leave the picture as it was before.
        for (int i = 1; i < blow.afterCrack.size(); ++i)
            QVERIFY2(blow.afterCrack[i] != blow.afterCrack[i - 1], qPrintable(QStringLiteral("crack %1").arg(i)));
        std::set<std::pair<int, int>> ends;
        for (const Crack& crack : predictBlow(0xFFFFFFFF, 45296789, QPoint(150, 150))) {
            QCOMPARE(blow.picture.image().pixel(crack.end), Black);
            ends.insert({ crack.end.x(), crack.end.y() });
        }
        // Two cracks may draw the same angle by chance, so fewer than ten different ends are
        // accepted.
        QVERIFY(ends.size() >= 5);
        QCOMPARE(clock.reads, 1);
    }

    void oneSegmentCrackIsAStraightLine()
    {
        // Seed 0 gives four cracks (see tst_random). At midnight the first
        // crack draws from seed 0 again: next seed 1 gives 359·1 / 2^32 → 0°,
        // then seed 134775814 gives 10·134775814 / 2^32 = 0.31 → one segment.
        FixedClock clock(0);
        Random::setSeed(0);
        RecordedBlow blow(QSize(300, 300), QPoint(150, 150), 1);
        QVERIFY(!blow.result);
        QCOMPARE(int(blow.afterCrack.size()), 1);
        const QImage& picture = blow.picture.image();
        for (int x = 150; x <= 250; ++x)
            QCOMPARE(picture.pixel(x, 150), Black);
        // From x = 150 to 250 with both ends drawn makes 101 pixels, so the line is one pixel
        // thick and nothing else was touched.
        QCOMPARE(countOf(picture, Black), 101);
        QCOMPARE(countOf(picture, White), 300 * 300 - 101);
    }

    void refusedEventsEndTheBlow_data()
    {
        QTest::addColumn<int>("stopAtCall");
        QTest::newRow("after the first crack") << 1;
        QTest::newRow("after the second") << 2;
        QTest::newRow("after the third") << 3;
        // Seed 0 gives four cracks, so here the picture is already complete; the refusal still
        // makes the blow return false.
        QTest::newRow("after the last") << 4;
    }

    void refusedEventsEndTheBlow()
    {
        QFETCH(int, stopAtCall);
        const QSize size(300, 300);
        const QPoint press(150, 150);
        FixedClock clock(45296789);
        Random::setSeed(0);
        RecordedBlow blow(size, press, stopAtCall);
        QVERIFY(!blow.result);
        QCOMPARE(int(blow.afterCrack.size()), stopAtCall);
        QCOMPARE(blow.picture.image(), drawCracks(size, press, predictBlow(0, 45296789, press), stopAtCall));
        QCOMPARE(blow.sounds.calls, QStringList { "once crash.wav" });
    }

    void cracksLeavingThePictureAreClipped_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("top right") << QPoint(299, 0);
        QTest::newRow("bottom left") << QPoint(0, 299);
        QTest::newRow("bottom right") << QPoint(299, 299);
        // Up to 100 pixels of reach lets cracks from here come into the picture, though their
        // starting point is outside it.
        QTest::newRow("left of the picture") << QPoint(-20, 150);
        QTest::newRow("far outside") << QPoint(500, 500);
    }

    void cracksLeavingThePictureAreClipped()
    {
        QFETCH(QPoint, press);
        const QSize size(300, 300);
        FixedClock clock(45296789);
        Random::setSeed(0xFFFFFFFF);
        RecordedBlow blow(size, press);
        QVERIFY(blow.result);
        // All ten cracks are gone through, with events after each, even when none of them can be
        // seen.
        QCOMPARE(int(blow.afterCrack.size()), 10);
        const QImage& picture = blow.picture.image();
        QCOMPARE(picture, drawCracks(size, press, predictBlow(0xFFFFFFFF, 45296789, press), 10));
        QCOMPARE(countOf(picture, Black) + countOf(picture, White), size.width() * size.height());
        // Only a press inside has a pixel to look at. From (500, 500) no end lies nearer than 400,
        // so that picture stays white.
        if (QRect(QPoint(0, 0), size).contains(press))
            QCOMPARE(picture.pixel(press), Black);
        else
            QVERIFY(countOf(picture, White) > 0);
    }

    void penIsSetOnceForTheWholeBlow()
    {
        // A colour picked while the blow lets events run draws the cracks
        // still to come.
        const QPoint press(150, 150);
        FixedClock clock(45296789);
        Random::setSeed(0);
        Canvas picture(QSize(300, 300));
        RecordedSounds sounds;
        int calls = 0;
        BareTool tool("hammer", picture, sounds);
        tool.letEventsRun = [&] {
            // The first call comes after the first crack, which is therefore the only one drawn in
            // the blow's own black.
            if (++calls == 1)
                picture.Pen.Color = clRed;
            return true;
        };
        QVERIFY(Hammer::HammerBlow(tool.context, press));
        const QList<Crack> cracks = predictBlow(0, 45296789, press);
        QCOMPARE(picture.image().pixel(cracks[0].end), Black);
        for (int i = 1; i < cracks.size(); ++i)
            QCOMPARE(picture.image().pixel(cracks[i].end), Red);
    }

    void hammerThroughTheSurface()
    {
        RecordedSounds sounds;
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        const QPoint press(200, 150);
        FixedClock clock(45296789);
        // Seeded last, right before the press, so that nothing the fixture or the click may draw
        // can shift the blow's numbers.
        Random::setSeed(12345);
        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, press);
        QTest::mouseRelease(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, press);
        QCOMPARE(sounds.calls, QStringList { "once crash.wav" });
        const QList<Crack> cracks = predictBlow(12345, 45296789, press);
        QCOMPARE(int(cracks.size()), 6);
        // The prediction is drawn on white, so this also needs the fixture's picture to be white
        // before the blow.
        QCOMPARE(play.picture().image(), drawCracks(play.picture().size(), press, cracks, cracks.size()));
    }

    void poisonCoversThePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("calls");
        // W·40 + 1 strokes, with events after strokes 0, 500, 1000, …
        QTest::newRow("40 x 30: strokes 0 … 1600") << QSize(40, 30) << 4;
        QTest::newRow("25 x 10: last stroke is 1000") << QSize(25, 10) << 3;
        // Like the row above, its last stroke falls on a multiple of 500: 50 · 40 = 2000. A loop
        // one stroke shorter would make one call fewer. The height plays no part in the number of
        // strokes.
        QTest::newRow("50 x 20: last stroke is 2000") << QSize(50, 20) << 5;
        QTest::newRow("12 x 12: strokes 0 … 480") << QSize(12, 12) << 1;
        QTest::newRow("one pixel") << QSize(1, 1) << 1;
    }

    void poisonCoversThePicture()
    {
        QFETCH(QSize, size);
        QFETCH(int, calls);
        Canvas picture(size);
        paintPattern(picture);
        RecordedSounds sounds;
        TColor poisonColor = clWhite;
        PoisonCalls seen;
        Random::setSeed(777);
        BareTool tool("gas", picture, sounds);
        tool.letEventsRun = [&] {
            ++seen.count;
            // Busy has to hold at each call, since that is when a click on another tool could get
            // through.
            seen.alwaysBusy = seen.alwaysBusy && tool.busy;
            return true;
        };

        QVERIFY(Poison::SpreadPoison(tool.context, poisonColor));

        // Random strokes need not hit every pixel; it is the fill at the end of the run that makes
        // this certain.
        QVERIFY(allOf(picture.image(), White));
        QCOMPARE(sounds.calls, (QStringList { "repeat poison.wav", "stop" }));
        QCOMPARE(seen.count, calls);
        QVERIFY(seen.alwaysBusy);
        QVERIFY(!tool.busy);
        QCOMPARE(picture.Pen.Width, 10);
        QCOMPARE(picture.Pen.Color, clWhite);
        // Two draws for every stroke.
        Lcg random { 777 };
        // For a width of 40 that is 1601 strokes and 3202 draws. The closing fill must take none.
        random.skip(2 * (size.width() * 40 + 1));
        QCOMPARE(Random::seed(), random.seed);
    }

    void colourPickedDuringTheRunFillsThePicture()
    {
        Canvas picture(QSize(40, 30));
        picture.Brush.Color = clBlack;
        picture.FillRect(QRect(0, 0, 40, 30));
        RecordedSounds sounds;
        TColor poisonColor = clWhite;
        int calls = 0;
        BareTool tool("gas", picture, sounds);
        tool.letEventsRun = [&] {
            // As the palette's colour and width dialogs do.
            if (++calls == 2) {
                // SpreadPoison sees this change although it is already running, so it works on the
                // caller's variable, not on a copy, and fills with the colour it finds there at
                // the end.
                poisonColor = clRed;
                picture.Pen.Color = clRed;
                picture.Pen.Width = 3;
            }
            return true;
        };
        QVERIFY(Poison::SpreadPoison(tool.context, poisonColor));
        QVERIFY(allOf(picture.image(), Red));
        QCOMPARE(picture.Brush.Color, clRed);
    }

    void crayonColourRecoloursLaterStrokesOnly()
    {
        Canvas picture(QSize(40, 30));
        picture.Brush.Color = clBlack;
        picture.FillRect(QRect(0, 0, 40, 30));
        RecordedSounds sounds;
        const TColor poisonColor = clWhite;
        PoisonCalls seen;
        BareTool tool("gas", picture, sounds);
        tool.letEventsRun = [&] {
            // Kept before the pen is changed, so the first picture shows stroke 0 in the poison
            // colour alone.
            seen.pictures << picture.image();
            if (++seen.count == 1)
                picture.Pen.Color = clBlue;
            return true;
        };
        QVERIFY(Poison::SpreadPoison(tool.context, poisonColor));
        QCOMPARE(seen.count, 4);
        // The first stroke is in the poison colour, the next 500 in the crayon's.
        QVERIFY(countOf(seen.pictures[0], White) > 0);
        QCOMPARE(countOf(seen.pictures[0], Blue), 0);
        QVERIFY(countOf(seen.pictures[1], Blue) > 0);
        // The pen is still blue at the end, so the closing fill goes by the poison colour and not
        // by the pen.
        QVERIFY(allOf(picture.image(), White));
    }

    void areaIsReadForEveryStroke()
    {
        Canvas picture(QSize(40, 30));
        picture.Brush.Color = clBlack;
        picture.FillRect(QRect(0, 0, 40, 30));
        RecordedSounds sounds;
        const TColor poisonColor = clWhite;
        QSize area = picture.size();
        QImage afterFirstStroke;
        BareTool tool("gas", picture, sounds);
        // Reads the local on each call, so a size set by the hook below holds from the next stroke
        // on.
        tool.context.viewSize = [&] { return area; };
        tool.letEventsRun = [&] {
            // A null image marks the first call, after stroke 0, which still had the full 40 by 30
            // to land in.
            if (afterFirstStroke.isNull()) {
                afterFirstStroke = picture.image();
                area = QSize(10, 8);
            }
            return true;
        };
        QVERIFY(Poison::SpreadPoison(tool.context, poisonColor));
        const QImage& image = picture.image();
        // Strokes start within 10 × 8 and reach 3 + 5 further at most.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The closing fill covers the shrunken area, so this part must be white. From 10
                // to 18 across, or 8 to 16 down, later strokes may or may not have spilled over,
                // and such pixels are left unchecked. From 19 or 17 on, nothing may have changed
                // since the first stroke.
                if (x < 10 && y < 8)
                    QCOMPARE(image.pixel(x, y), White);
                else if (x >= 10 + 3 + 6 || y >= 8 + 3 + 6)
                    QVERIFY2(image.pixel(x, y) == afterFirstStroke.pixel(x, y), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        }
    }

    void refusedEventsEndThePoison_data()
    {
        QTest::addColumn<int>("stopAtCall");
        QTest::newRow("after the first stroke") << 1;
        QTest::newRow("after stroke 500") << 2;
    }

    void refusedEventsEndThePoison()
    {
        QFETCH(int, stopAtCall);
        // Large enough that 501 strokes leave some of it untouched.
        Canvas picture(QSize(200, 150));
        picture.Brush.Color = clBlack;
        picture.FillRect(QRect(0, 0, 200, 150));
        RecordedSounds sounds;
        const TColor poisonColor = clWhite;
        int calls = 0;
        Random::setSeed(4242);
        BareTool tool("gas", picture, sounds);
        tool.letEventsRun = [&] { return ++calls != stopAtCall; };
        QVERIFY(!Poison::SpreadPoison(tool.context, poisonColor));
        QCOMPARE(calls, stopAtCall);
        // A run that is cut short must still stop its repeating sound and, as checked next, give
        // up being busy.
        QCOMPARE(sounds.calls, (QStringList { "repeat poison.wav", "stop" }));
        QVERIFY(!tool.busy);
        // Black that is left shows that a refused run skips the closing fill.
        QVERIFY(countOf(picture.image(), Black) > 0);
        QVERIFY(countOf(picture.image(), White) > 0);
        Lcg random { 4242 };
        // One stroke comes before the first call and 500 more before each later one: stopping at
        // call 2 means 501 strokes and 1002 draws.
        random.skip(2 * ((stopAtCall - 1) * 500 + 1));
        QCOMPARE(Random::seed(), random.seed);
    }

    void poisonThroughTheSurface()
    {
        RecordedSounds sounds;
        PlayFixture play;
        play.picture().Brush.Color = clBlack;
        play.picture().FillRect(QRect(QPoint(0, 0), play.picture().size()));
        QTest::mouseClick(play.palette->Btnpoison, Qt::LeftButton);
        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(30, 40));
        QTest::mouseRelease(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(30, 40));
        QVERIFY(allOf(play.picture().image(), White));
        QCOMPARE(sounds.calls, (QStringList { "repeat poison.wav", "stop" }));
        QVERIFY(!Busy);
    }

    void actionsDuringThePoisonAreRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("crayon") << QStringLiteral("crayon");
        QTest::newRow("knife") << QStringLiteral("knife");
        QTest::newRow("desktop copy") << QStringLiteral("copy");
    }

    void actionsDuringThePoisonAreRefused()
    {
        QFETCH(QString, action);
        RecordedSounds sounds;
        PlayFixture play;
        // A desktop copy that goes through turns the picture red, which sets it apart from the
        // poison's white.
        Surfaces::setScreenReader(flatScreen(Red));
        TImage* surface = FrmDeskTop->ImageDeskTop;
        // Used twice, during the run and after it. The second use shows that the action does work,
        // so it was the running gas that held it back the first time.
        auto act = [&] {
            if (action == "copy") {
                play.palette->BTNLoadClick();
                return;
            }
            // A second click on the tool that is down would release it.
            TSpeedButton* tool = action == "crayon" ? play.palette->BTNPEN : play.palette->BTNKnife;
            if (!tool->Down())
                QTest::mouseClick(tool, Qt::LeftButton);
            QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(30, 30));
            QTest::mouseMove(surface, QPoint(90, 70));
            QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(90, 70));
        };

        // The results are carried out in flags, because a failed QVERIFY inside the lambda would
        // return from the lambda only and let the test go on.
        bool acted = false;
        bool busyThen = false;
        bool unchanged = false;
        bool stillShown = false;
        // Fires when the gas first lets events run, inside the mousePress further down. `busyThen`
        // confirms that it came during the run, and `acted` that it came at all.
        QTimer::singleShot(0, FrmDeskTop, [&] {
            acted = true;
            busyThen = Busy;
            const QImage before = play.picture().image();
            act();
            unchanged = play.picture().image() == before;
            stillShown = FrmDeskTop && FrmDeskTop->isVisible();
        });
        QTest::mouseClick(play.palette->Btnpoison, Qt::LeftButton);
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(10, 10));

        QVERIFY(acted);
        QVERIFY(busyThen);
        QVERIFY(unchanged);
        QVERIFY(stillShown);
        QVERIFY(!Busy);
        QVERIFY(allOf(play.picture().image(), White));
        // Compared before the release that follows, since with the knife down that release adds a
        // sound.
        QCOMPARE(sounds.calls, (QStringList { "repeat poison.wav", "stop" }));
        // With the knife picked meanwhile, this release cuts.
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(10, 10));

        // Once the run is over the same action goes through.
        const QImage before = play.picture().image();
        act();
        QVERIFY(play.picture().image() != before);
        // A copy replaces the whole picture with the reader's red, while the crayon and the knife
        // leave only some red pixels on the white.
        if (action == "copy")
            QVERIFY(allOf(play.picture().image(), Red));
        else
            QVERIFY(countOf(play.picture().image(), Red) > 0);
    }
};

QTEST_MAIN(TestHammerPoison)
#include "tst_hammer_poison.moc"
