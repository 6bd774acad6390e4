/*
 * Checks an explosion step by step: the press paints a frame and starts the timer, later ticks
 * show the next frames over the untouched background, and a last tick ends it and frees the
 * surface. Some tests drive a Bomb by hand on a small canvas through a BareTool; others use the
 * bomb of the real surface, where the global Busy locks out the tools and a new copy. The expected
 * pictures are worked out by burning(), apart from the drawing under test, and ticks are made by
 * calling TimerBombTimer.
 */
#include "BareTool.h"
#include "Pixels.h"
#include "PlayFixture.h"
#include "RecordedSounds.h"

#include "assets/Pictures.h"
#include "components/TSpeedButton.h"
#include "desktop/Bomb.h"

#include <QTest>

#include <limits>

using namespace Pixels;

namespace {

const QRgb Blue = qRgb(0, 0, 255);
constexpr int FrameCount = 9;
constexpr int Side = 32;

bool isWhite(QRgb pixel)
{
    return (pixel & RGB_MASK) == (White & RGB_MASK);
}

// Frames are numbered from 0, so a FrameCount of 9 means BM0 to BM8.
QImage frame(int n)
{
    return Pictures::loadBitmap(QStringLiteral("BM%1").arg(n)).convertToFormat(QImage::Format_RGB32);
}

// Mixed bits in every channel, so that an AND differs from both of its
// operands, with white rows and columns so that white shows under the
// frames' white and under their colours.
void paintPattern(Canvas& canvas)
{
    paintPixels(canvas, [](int x, int y) {
        // White falls on rows 2, 7, 12 and columns 3, 10, 17 and so on; the pixel at (0, 0) is
        // (11, 7, 90).
        const bool white = y % 5 == 2 || x % 7 == 3;
        return white ? White : qRgb((x * 37 + 11) & 255, (y * 53 + 7) & 255, ((x ^ y) * 29 + 90) & 255);
    });
}

// What the picture shows while frame `n` burns with its top-left corner at
// `at` over `background`: the frame's colours ANDed into the background,
// the background itself where the frame is white.
QImage burning(const QImage& background, int n, QPoint at)
{
    const QImage burn = frame(n);
    QImage expected = background.copy();
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const QPoint p = at + QPoint(x, y);
            // A frame may hang over the edge, so pixels outside the picture are skipped. White
            // needs no AND, since it would leave the background as it is.
            if (!expected.rect().contains(p) || isWhite(burn.pixel(x, y)))
                continue;
            // For example, a background of 0x0B075A under a frame pixel of 0xFF0000 gives
            // 0x0B0000.
            expected.setPixel(p, background.pixel(p) & burn.pixel(x, y));
        }
    }
    return expected;
}

// Runs a whole explosion at `at` over `picture`, checking every step.
void explodeAndCheckEveryStep(Bomb& bomb, Canvas& picture, Sounds& sounds, QPoint at)
{
    // Taken before the explosion, because each frame is expected over this picture; a frame burnt
    // into the one before it would come out darker and fail.
    const QImage background = picture.image().copy();
    BareTool tool("bomb", picture, sounds);
    bomb.ExplodeBomb(tool.context, at);
    QVERIFY(tool.busy);
    QCOMPARE(bomb.BombX, at.x());
    QCOMPARE(bomb.BombY, at.y());
    // Tag holds the number of the frame on show. The explosion begins at frame 1, so frame 0 is
    // loaded but not seen here.
    QCOMPARE(bomb.TimerBomb.Tag, 1);
    QVERIFY(bomb.TimerBomb.Enabled());
    COMPARE_PICTURE(picture.image(), burning(background, 1, at));

    // Seven ticks show frames 2 to 8; the eighth, below, finds no frame left and ends the
    // explosion without painting.
    for (int n = 2; n < FrameCount; ++n) {
        bomb.TimerBombTimer(tool.context);
        QCOMPARE(bomb.TimerBomb.Tag, n);
        QVERIFY(bomb.TimerBomb.Enabled());
        QVERIFY(tool.busy);
        COMPARE_PICTURE(picture.image(), burning(background, n, at));
    }

    bomb.TimerBombTimer(tool.context);
    QCOMPARE(bomb.TimerBomb.Tag, 0);
    QVERIFY(!bomb.TimerBomb.Enabled());
    QVERIFY(!tool.busy);
    // The last frame stays as the scorch.
    COMPARE_PICTURE(picture.image(), burning(background, FrameCount - 1, at));
}

// The bomb chosen on a surface, with its frames clocked by the test.
struct BombOnTheSurface {
    BombOnTheSurface()
    {
        // Has to come before any press on the surface, so that the real timer cannot advance a
        // frame between two checks.
        freeze(bomb.TimerBomb);
        QTest::mouseClick(play.palette->BTNBomb, Qt::LeftButton);
    }

    // The order of the members matters: they are built from top to bottom, and bomb and surface
    // read FrmDeskTop, which play has to have set up. The tests also unpack them by position.
    RecordedSounds sounds;
    PlayFixture play;
    Bomb& bomb = FrmDeskTop->bomb;
    TImage* surface = FrmDeskTop->ImageDeskTop;
};

} // namespace

class TestBomb : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // A failed check must not leave the next test with a held surface.
        Busy = false;
    }

    void framesLoadAndTheBombStartsDisarmed()
    {
        Bomb bomb;
        // A stale frame number, so that the 0 checked below must come from LoadBombFrames.
        bomb.TimerBomb.Tag = 5;
        bomb.LoadBombFrames();
        QCOMPARE(bomb.ImgListBomb.Count(), FrameCount);
        QCOMPARE(bomb.ImgListBomb.imageSize(), QSize(Side, Side));
        QCOMPARE(bomb.TimerBomb.Tag, 0);
        QVERIFY(!bomb.TimerBomb.Enabled());
        for (int n = 0; n < FrameCount; ++n) {
            QImage drawn;
            bomb.ImgListBomb.Draw(n, drawn);
            COMPARE_PICTURE(drawn, frame(n));
        }
    }

    void explosionBurnsFrameByFrameAndLeavesAScorch_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("inside") << QPoint(10, 8);
        QTest::newRow("at the top-left corner") << QPoint(0, 0);
        // The picture is 64 x 48 and a frame 32 x 32, so from x = 50 just 14 columns fit; from y =
        // 40 just 8 rows do, and at (63, 47) a single pixel.
        QTest::newRow("over the right edge") << QPoint(50, 6);
        QTest::newRow("over the bottom edge") << QPoint(12, 40);
        QTest::newRow("at the bottom-right pixel") << QPoint(63, 47);
    }

    void explosionBurnsFrameByFrameAndLeavesAScorch()
    {
        QFETCH(QPoint, at);
        RecordedSounds sounds;
        Bomb bomb;
        bomb.LoadBombFrames();
        Canvas picture(QSize(64, 48));
        paintPattern(picture);
        explodeAndCheckEveryStep(bomb, picture, sounds, at);
        // A failed check inside the helper returns from the helper alone, so the test has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sounds.calls, QStringList { "once bomb.wav" });
    }

    void secondExplosionBurnsOverTheScorch()
    {
        RecordedSounds sounds;
        Bomb bomb;
        bomb.LoadBombFrames();
        Canvas picture(QSize(64, 48));
        paintPattern(picture);
        // The first explosion covers (8, 6) to (39, 37) and the second (20, 14) to (51, 45), so
        // they share 20 x 24 pixels.
        explodeAndCheckEveryStep(bomb, picture, sounds, QPoint(8, 6));
        if (QTest::currentTestFailed())
            return;
        // Overlapping the first scorch: the second explosion's background
        // is the scorched picture.
        explodeAndCheckEveryStep(bomb, picture, sounds, QPoint(20, 14));
        if (QTest::currentTestFailed())
            return;
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(sounds.calls, (QStringList { "once bomb.wav", "once bomb.wav" }));
    }

    void pressOnTheSurfaceExplodesAtThePressPoint()
    {
        BombOnTheSurface fixture;
        auto& [sounds, play, bomb, surface] = fixture;
        const QImage before = play.picture().image().copy();
        sounds.calls.clear();

        const QPoint at(100, 80);
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QCOMPARE(sounds.calls, QStringList { "once bomb.wav" });
        QVERIFY(Busy);
        QCOMPARE(bomb.TimerBomb.Tag, 1);
        QVERIFY(bomb.TimerBomb.Enabled());
        QCOMPARE(QPoint(bomb.BombX, bomb.BombY), at);
        COMPARE_PICTURE(play.picture().image(), burning(before, 1, at));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at);

        for (int n = 2; n < FrameCount; ++n) {
            bomb.TimerBombTimer(FrmDeskTop->tools());
            COMPARE_PICTURE(play.picture().image(), burning(before, n, at));
        }
        bomb.TimerBombTimer(FrmDeskTop->tools());
        QVERIFY(!Busy);
        QVERIFY(!bomb.TimerBomb.Enabled());
        COMPARE_PICTURE(play.picture().image(), burning(before, FrameCount - 1, at));
        QCOMPARE(sounds.calls, QStringList { "once bomb.wav" });
    }

    void whileItBurnsNoToolTouchesThePicture_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("bomb again") << "BTNBomb";
        QTest::newRow("crayon") << "BTNPEN";
        QTest::newRow("knife") << "BTNKnife";
        QTest::newRow("machine gun") << "BtnGun";
    }

    void whileItBurnsNoToolTouchesThePicture()
    {
        QFETCH(QString, tool);
        BombOnTheSurface fixture;
        auto& [sounds, play, bomb, surface] = fixture;
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(100, 80));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(100, 80));
        QVERIFY(Busy);
        sounds.calls.clear();

        auto* button = play.palette->findChild<TSpeedButton*>(tool);
        QVERIFY(button);
        // A second click on the tool that is down would raise it.
        if (!button->Down())
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->Down());
        const QImage during = play.picture().image().copy();

        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(110, 90));
        QTest::mouseMove(surface, QPoint(200, 120));
        QTest::mouseMove(surface, QPoint(260, 40));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(260, 40));
        COMPARE_PICTURE(play.picture().image(), during);
        QVERIFY(sounds.calls.isEmpty());
        // The press is still noted as the last point, but the moves are not followed, or this
        // would be (260, 40).
        QCOMPARE(FrmDeskTop->LastX, 110);
        QCOMPARE(FrmDeskTop->LastY, 90);
        // Still the first explosion, at its own frame.
        QCOMPARE(QPoint(bomb.BombX, bomb.BombY), QPoint(100, 80));
        QCOMPARE(bomb.TimerBomb.Tag, 1);
    }

    void copyIsRefusedWhileItBurns()
    {
        BombOnTheSurface fixture;
        auto& [sounds, play, bomb, surface] = fixture;
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(40, 30));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(40, 30));
        const QImage during = play.picture().image().copy();

        Surfaces::setScreenReader(flatScreen(Blue));
        play.palette->BTNLoadClick();
        COMPARE_PICTURE(play.picture().image(), during);

        // Eight ticks: seven for frames 2 to 8 and one to end the explosion.
        for (int n = 2; n <= FrameCount; ++n)
            bomb.TimerBombTimer(FrmDeskTop->tools());
        QVERIFY(!Busy);
        // Once it is over, the same copy goes through.
        play.palette->BTNLoadClick();
        // (50, 40) lies in the burnt square that starts at (40, 30), and (0, 0) outside it; the
        // new copy must cover both.
        QCOMPARE(play.picture().image().pixel(50, 40), Blue);
        QCOMPARE(play.picture().image().pixel(0, 0), Blue);
    }
};

QTEST_MAIN(TestBomb)
#include "tst_bomb.moc"
