/*
 * Draws strokes and checks which pixels take the crayon's colour: two tests call Crayon directly
 * on a small canvas, and the others send mouse events to the real surface with the crayon chosen.
 * A left press fixes the start, width and colour without painting, and each move after it paints a
 * segment from the last point to the new one. The canvas holds that point in PenPos, and the
 * surface keeps its own in LastX and LastY.
 */
#include "BareTool.h"
#include "Geometry.h"
#include "Pixels.h"
#include "PlayFixture.h"
#include "RecordedSounds.h"

#include "components/TSpeedButton.h"
#include "desktop/Crayon.h"

#include <QTest>

using namespace Pixels;

namespace {

// Everything the stroke painted lies within `reach` of the segment a-b.
bool allWithinReach(const QImage& image, QPoint a, QPoint b, double reach)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != White && distanceToSegment(QPointF(x, y), a, b) > reach)
                return false;
        }
    }
    return true;
}

} // namespace

class TestCrayon : public QObject {
    Q_OBJECT

private slots:
    void lineWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("minPixels");
        QTest::addColumn<int>("maxPixels");
        // A 20-pixel horizontal segment.
        QTest::newRow("width 0 is one pixel wide") << 0 << 20 << 21;
        QTest::newRow("width 1") << 1 << 20 << 21;
        QTest::newRow("width 2") << 2 << 40 << 46;
        // The straight part takes 9 * 20 = 180 pixels and two half discs of radius 4.5 add about
        // 64, so 70 leaves a small margin.
        QTest::newRow("width 9, round ends") << 9 << 9 * 20 << 9 * 20 + 70;
    }

    void lineWidths()
    {
        QFETCH(int, width);
        QFETCH(int, minPixels);
        QFETCH(int, maxPixels);
        Canvas canvas(QSize(40, 30));
        RecordedSounds sounds;
        BareTool tool("crayon", canvas, sounds);
        Crayon::beginStroke(tool.context, width, clRed, QPoint(10, 15));
        Crayon::continueStroke(tool.context, QPoint(30, 15));

        const int red = countOf(canvas.image(), Red);
        QVERIFY2(red >= minPixels && red <= maxPixels, qPrintable(QString::number(red)));
        // Red and white must make up all 1200 pixels, so the edges may hold no blended shades.
        QCOMPARE(countOf(canvas.image(), Red) + countOf(canvas.image(), White), 40 * 30);
        // Half the width plus one pixel for rounding: 5.5 for width 9, and 1.5 for width 0, which
        // is drawn as wide as 1.
        QVERIFY(allWithinReach(canvas.image(), { 10, 15 }, { 30, 15 }, std::max(width, 1) / 2.0 + 1));
        QCOMPARE(canvas.PenPos, QPoint(30, 15));
    }

    void wideStrokeHasRoundEnds()
    {
        Canvas canvas(QSize(40, 30));
        RecordedSounds sounds;
        BareTool tool("crayon", canvas, sounds);
        Crayon::beginStroke(tool.context, 9, clRed, QPoint(10, 15));
        Crayon::continueStroke(tool.context, QPoint(30, 15));
        const QImage& image = canvas.image();
        // Past the ends by most of the radius on the axis, but not in the
        // corners a square end would fill.
        QCOMPARE(image.pixel(7, 15), Red);
        QCOMPARE(image.pixel(33, 15), Red);
        // (6, 11) is 4 pixels from the end both ways, about 5.7 in a straight line and so outside
        // the radius of 4.5; a square end would have covered it.
        QCOMPARE(image.pixel(6, 11), White);
        QCOMPARE(image.pixel(34, 19), White);
        // The width must lie evenly about the line: 4 pixels above and 4 below are both painted.
        QCOMPARE(image.pixel(20, 11), Red);
        QCOMPARE(image.pixel(20, 19), Red);
    }

    void pressAloneDrawsNothingAndDragDrawsInTheSettings()
    {
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNPEN, Qt::LeftButton);
        TImage* picture = FrmDeskTop->ImageDeskTop;
        const QImage before = play.picture().image();

        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(play.picture().image(), before);
        QTest::mouseMove(picture, QPoint(60, 20));
        QTest::mouseMove(picture, QPoint(60, 50));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(60, 50));

        const QImage drawn = play.picture().image();
        QCOMPARE(drawn.pixel(40, 20), Red);
        QCOMPARE(drawn.pixel(60, 35), Red);
        // (40, 35) is halfway on the straight line from (20, 20) to (60, 50), so it would be red
        // if the stroke had cut the corner.
        QCOMPARE(drawn.pixel(40, 35), White);
        QCOMPARE(play.picture().Pen.Width, 2);
        QCOMPARE(FrmDeskTop->LastX, 60);
        QCOMPARE(FrmDeskTop->LastY, 50);
    }

    void settingsTakeEffectAtTheNextPress()
    {
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNPEN, Qt::LeftButton);
        TImage* picture = FrmDeskTop->ImageDeskTop;
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 10));
        play.palette->PenWidth = 12;
        // Blue, as the high byte of a TColor is the blue one.
        play.palette->PenColor = 0x00FF0000;
        QTest::mouseMove(picture, QPoint(50, 10));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(50, 10));
        QCOMPARE(play.picture().image().pixel(30, 10), Red);
        // 4 pixels off the line: a width of 12 would reach it, the 2 in force at the press does
        // not.
        QCOMPARE(play.picture().image().pixel(30, 14), White);

        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 100));
        QTest::mouseMove(picture, QPoint(50, 100));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(50, 100));
        QCOMPARE(play.picture().image().pixel(30, 100), qRgb(0, 0, 255));
        QCOMPARE(play.picture().image().pixel(30, 104), qRgb(0, 0, 255));
    }

    void rightDragNeverDraws()
    {
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNPEN, Qt::LeftButton);
        TImage* picture = FrmDeskTop->ImageDeskTop;
        const QImage before = play.picture().image();
        QTest::mousePress(picture, Qt::RightButton, {}, QPoint(20, 20));
        QTest::mouseMove(picture, QPoint(60, 60));
        QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(60, 60));
        QCOMPARE(play.picture().image(), before);
        // The right press sets the last point, but the move does not carry it on.
        QCOMPARE(FrmDeskTop->LastX, 20);
    }

    void strokeLeavingThePictureIsClippedAtItsEdge()
    {
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNPEN, Qt::LeftButton);
        TImage* picture = FrmDeskTop->ImageDeskTop;
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(picture, QPoint(-30, 10));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(-30, 10));
        QCOMPARE(play.picture().image().pixel(0, 10), Red);
        // The painting is clipped but the position is not: it keeps its value outside the picture,
        // so a further segment would start from where the mouse really was.
        QCOMPARE(FrmDeskTop->LastX, -30);
        QCOMPARE(play.picture().PenPos, QPoint(-30, 10));
    }
};

QTEST_MAIN(TestCrayon)
#include "tst_crayon.moc"
