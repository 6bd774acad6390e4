/*
 * Checks which pixels the knife's cut and the gun's hole may change, and which sounds go with
 * them. The tests before the last draw on a bare Canvas through the context of a BareTool and
 * judge the picture pixel by pixel, against geometry worked out here or against a copy taken
 * earlier. The last one sends mouse events to the real desktop surface instead. RecordedSounds
 * collects the sound calls as strings, so a test can demand an exact list. The gun tests turn on
 * TimerGun: while it is enabled a further shot does nothing, so they stop it by hand to let the
 * next one through.
 */
#include "BareTool.h"
#include "Geometry.h"
#include "Pixels.h"
#include "PlayFixture.h"
#include "RecordedSounds.h"

#include "components/TSpeedButton.h"
#include "desktop/Gun.h"
#include "desktop/Knife.h"

#include <QPolygonF>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Pixels;

namespace {



// Where `image` differs from `before` outside `allowed`, or empty.
QString changedOutside(const QImage& image, const QImage& before, const QRect& allowed)
{
    // Both images are read at the same coordinates, so `before` must be at least as large as
    // `image`. The scan goes row by row and ends at the first difference, so a failure names the
    // topmost changed pixel.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!allowed.contains(x, y) && image.pixel(x, y) != before.pixel(x, y))
                return QStringLiteral("(%1, %2) changed").arg(x).arg(y);
        }
    }
    return {};
}

// Neither black nor white in any pixel, and different from pixel to pixel,
// so that a hole and anything it should not touch both show.
void paintPattern(Canvas& canvas)
{
    // Each channel stays within 64 to 223, so a pixel painted black always counts as changed.
    // Pixel (1, 0), for instance, is 64 + 37 = 101 red, 64 green and 64 + 29 = 93 blue.
    paintPixels(canvas, [](int x, int y) { return qRgb(64 + (x * 37) % 160, 64 + (y * 53) % 160, 64 + ((x ^ y) * 29) % 160); });
}

// The index wraps round, so the edge from the last vertex back to the first counts too. An empty
// polygon gives the largest double, which reads as far from any outline.
double distanceToOutline(QPointF p, const QPolygonF& polygon)
{
    double nearest = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i < polygon.size(); ++i)
        nearest = std::min(nearest, distanceToSegment(p, polygon[i], polygon[(i + 1) % polygon.size()]));
    return nearest;
}

// Gun::Hole holds offsets from the point aimed at; adding `at` turns them into picture
// coordinates, which may lie beyond the picture's edge.
QPolygonF holeAt(QPoint at)
{
    QPolygonF hole;
    for (const QPoint& offset : Gun::Hole)
        hole << QPointF(at + offset);
    return hole;
}

// The shoelace formula, for a polygon whose edges do not cross. The sign of the sum depends on
// which way round the vertices go, hence the absolute value: a 10 by 10 square sums to 200 or
// -200, and either gives 100.
double areaOf(const QPolygonF& polygon)
{
    double twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

double perimeterOf(const QPolygonF& polygon)
{
    double length = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF d = polygon[(i + 1) % polygon.size()] - polygon[i];
        length += std::hypot(d.x(), d.y());
    }
    return length;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data has
// added; the names must stay in step, and each QFETCH must match a column's name and type.
class TestKnifeGun : public QObject {
    Q_OBJECT

private slots:
    void knifeFillsTheHalfCounterClockwiseFromThePress_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // The ellipse's box, its right and bottom edges outside it.
        QTest::addColumn<QRect>("box");
        // One sample point on each side of the chord that the drag lays through the ellipse's
        // centre. They are named by the colour they must end up with.
        QTest::addColumn<QPoint>("blackAt");
        QTest::addColumn<QPoint>("whiteAt");
        // The drag of (40, 12) is lengthened by half of itself at both ends: (40, 44) - (20, 6) =
        // (20, 38) and (80, 56) + (20, 6) = (100, 62), which makes the box 80 by 24. From a press
        // on the left, counter-clockwise on the screen leads downwards, so the lower half is the
        // black one.
        QTest::newRow("right: the half below") << QPoint(40, 44) << QPoint(80, 56) << QRect(20, 38, 80, 24) << QPoint(60, 56) << QPoint(60, 44);
        // Odd drags have their half-sizes truncated toward zero.
        QTest::newRow("left, odd: the half above") << QPoint(81, 57) << QPoint(40, 44) << QRect(20, 38, 81, 25) << QPoint(60, 44) << QPoint(60, 57);
        QTest::newRow("down: the half on the left") << QPoint(55, 30) << QPoint(65, 70) << QRect(50, 10, 20, 80) << QPoint(55, 50) << QPoint(65, 50);
        QTest::newRow("up, odd: the half on the right") << QPoint(65, 71) << QPoint(54, 30) << QRect(49, 10, 21, 81) << QPoint(65, 50) << QPoint(54, 50);
        QTest::newRow("down-right: below left") << QPoint(40, 30) << QPoint(80, 70) << QRect(20, 10, 80, 80) << QPoint(50, 60) << QPoint(70, 40);
        QTest::newRow("up-left, odd: above right") << QPoint(81, 71) << QPoint(40, 30) << QRect(20, 10, 81, 81) << QPoint(70, 40) << QPoint(50, 60);
        // The drag is (-39, 39), whose half truncates to (-19, 19). The corners are then (99, 11)
        // and (22, 88), and the box is 77 pixels each way, where exact halves would give 78.
        QTest::newRow("down-left, odd: above left") << QPoint(80, 30) << QPoint(41, 69) << QRect(22, 11, 77, 77) << QPoint(50, 40) << QPoint(70, 60);
        QTest::newRow("up-right: below right") << QPoint(40, 70) << QPoint(80, 30) << QRect(20, 10, 80, 80) << QPoint(70, 60) << QPoint(50, 40);
    }

    void knifeFillsTheHalfCounterClockwiseFromThePress()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, box);
        QFETCH(QPoint, blackAt);
        QFETCH(QPoint, whiteAt);
        RecordedSounds sounds;
        Canvas canvas(QSize(120, 100));
        // Left over from another tool: the cut must not draw with it.
        canvas.Pen.Width = 7;
        canvas.Pen.Color = 0x00FF0000;
        // Were this brush still in force, the half would not be filled and the pixel at blackAt
        // would stay white.
        canvas.Brush.Style = BrushStyle::Clear;
        const QImage before = canvas.image().copy();

        // The temporary BareTool lives until the end of the whole expression, so its context holds
        // for the length of the call.
        Knife::cut(BareTool("knife", canvas, sounds).context, from, to);
        const QImage& image = canvas.image();
        QCOMPARE(sounds.calls, QStringList { "once knife.wav" });
        QCOMPARE(image.pixel(blackAt), Black);
        QCOMPARE(image.pixel(whiteAt), White);

        const int black = countOf(image, Black);
        const int red = countOf(image, Red);
        // The three colours must account for all 12000 pixels, so a blended edge or a stroke in a
        // leftover colour fails here.
        QCOMPARE(black + red + countOf(image, White), image.width() * image.height());
        QVERIFY2(red >= 20, qPrintable(QString::number(red)));
        // An ellipse in a box of w by h covers π·w·h/4, and half of it π·w·h/8: about 754 pixels
        // for the 80 by 24 box. The 20 percent either way leaves room for the outline and for
        // rounding to whole pixels.
        const double halfEllipse = M_PI * box.width() * box.height() / 8;
        QVERIFY2(black + red > 0.8 * halfEllipse && black + red < 1.2 * halfEllipse,
            qPrintable(QStringLiteral("%1 pixels for a half ellipse of %2").arg(black + red).arg(halfEllipse)));
        const QString outside = changedOutside(image, before, box);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
    }

    void reversedDragsFillOppositeHalves_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // Only one direction of each pair is listed, since the test draws the reverse itself. Each
        // drag must move on both axes, because the test divides by both lengths.
        QTest::newRow("right and left") << QPoint(40, 44) << QPoint(80, 56);
        QTest::newRow("down and up") << QPoint(50, 30) << QPoint(70, 70);
        QTest::newRow("down-right and up-left") << QPoint(40, 30) << QPoint(80, 70);
        QTest::newRow("down-left and up-right") << QPoint(80, 30) << QPoint(40, 70);
    }

    void reversedDragsFillOppositeHalves()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        RecordedSounds sounds;
        Canvas forth(QSize(120, 100));
        Canvas back(QSize(120, 100));
        Knife::cut(BareTool("knife", forth, sounds).context, from, to);
        Knife::cut(BareTool("knife", back, sounds).context, to, from);

        // Away from the outline and the chord, every pixel of the ellipse
        // is black in exactly one of the two.
        const QPointF centre = QPointF(from + to) / 2;
        // The ellipse's box is twice the drag in each direction, so its semi-axes are the drag's
        // own lengths: 40 and 12 for (40, 44) to (80, 56).
        const QPointF semiAxes(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        int checked = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 120; ++x) {
                const QPointF p(x, y);
                const QPointF u((p.x() - centre.x()) / semiAxes.x(), (p.y() - centre.y()) / semiAxes.y());
                // In units of the semi-axes the outline lies at length 1, so 0.7 keeps well inside
                // it. The chord is lengthened by a whole drag at both ends, here from (0, 32) to
                // (120, 68), so that it crosses the entire ellipse, and pixels within 2.5 of it
                // are left out.
                if (QPointF::dotProduct(u, u) > 0.7 * 0.7 || distanceToSegment(p, 2 * from - to, 2 * to - from) < 2.5)
                    continue;
                ++checked;
                const bool forthBlack = forth.image().pixel(x, y) == Black;
                const bool backBlack = back.image().pixel(x, y) == Black;
                QVERIFY2(forthBlack != backBlack, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        }
        // Guards against a test that passes because it skipped everything. The slimmest ellipse,
        // 40 by 12, leaves roughly 530 pixels to check.
        QVERIFY(checked > 400);
    }

    void flatAndZeroDragsDrawAtMostALine_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("flat right") << QPoint(30, 50) << QPoint(90, 50);
        QTest::newRow("flat left") << QPoint(90, 50) << QPoint(30, 50);
        QTest::newRow("one pixel off flat") << QPoint(30, 50) << QPoint(90, 51);
        QTest::newRow("flat down") << QPoint(60, 20) << QPoint(60, 80);
        QTest::newRow("flat up") << QPoint(60, 80) << QPoint(60, 20);
        QTest::newRow("one pixel off upright") << QPoint(60, 20) << QPoint(61, 80);
        QTest::newRow("no drag") << QPoint(60, 50) << QPoint(60, 50);
    }

    void flatAndZeroDragsDrawAtMostALine()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        RecordedSounds sounds;
        Canvas canvas(QSize(120, 100));
        Knife::cut(BareTool("knife", canvas, sounds).context, from, to);
        QCOMPARE(sounds.calls, QStringList { "once knife.wav" });

        const QImage& image = canvas.image();
        // Dividing a QPoint rounds to the nearest whole number, so this allows for slightly more
        // than a truncated half. The drag (60, 1) gives (30, 1), and with it corners at (0, 49)
        // and (120, 52).
        const QPoint half = (to - from) / 2;
        const QPoint a = from - half;
        const QPoint b = to + half;
        const QRect reach(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        // Starts as a null rectangle, which leaves no trace in a union. If nothing is drawn its
        // width stays 0, and the check after the loops passes.
        QRect drawn;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == White)
                    continue;
                // Black is the colour of the filled half, so a drag without a real second
                // dimension may leave outline but no filling.
                QVERIFY2(image.pixel(x, y) != Black, qPrintable(QStringLiteral("(%1, %2) is filled").arg(x).arg(y)));
                QVERIFY2(reach.contains(x, y), qPrintable(QStringLiteral("(%1, %2) is outside").arg(x).arg(y)));
                drawn |= QRect(x, y, 1, 1);
            }
        }
        // One row or one column at most, even where `reach` is several pixels thick, as for the
        // drags one pixel off.
        QVERIFY2(drawn.width() <= 1 || drawn.height() <= 1,
            qPrintable(QStringLiteral("%1×%2").arg(drawn.width()).arg(drawn.height())));
    }

    void gunHoleFollowsItsOutline_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("whole");
        // Only this row sets `whole`: its hole must fit in the 64 by 48 picture with nothing cut
        // off, or the count of changed pixels would fall short of the area.
        QTest::newRow("inside") << QPoint(32, 24) << true;
        QTest::newRow("at the top-left corner") << QPoint(0, 0) << false;
        QTest::newRow("at the bottom-right corner") << QPoint(63, 47) << false;
        QTest::newRow("over the right edge") << QPoint(60, 20) << false;
    }

    void gunHoleFollowsItsOutline()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, whole);
        QCOMPARE(Gun::Hole.size(), 14);
        RecordedSounds sounds;
        Gun gun;
        Canvas picture(QSize(64, 48));
        paintPattern(picture);
        picture.Pen.Width = 5;
        picture.Brush.Style = BrushStyle::Clear;
        const QImage before = picture.image().copy();

        gun.FireGun(BareTool("gun", picture, sounds).context, at);
        QCOMPARE(sounds.calls, QStringList { "once gun.wav" });
        QVERIFY(gun.TimerGun.Enabled());

        const QImage& image = picture.image();
        const QPolygonF hole = holeAt(at);
        if (image.rect().contains(at))
            QCOMPARE(image.pixel(at), Black);
        // The outline runs through every vertex, spike tips included.
        QStringList unpainted;
        // The missed vertices are collected and reported together at the end, so one run shows all
        // of them. Those beyond the picture's edge are passed over.
        for (const QPoint& offset : Gun::Hole) {
            if (image.rect().contains(at + offset) && image.pixel(at + offset) != Black)
                unpainted << QStringLiteral("(%1, %2)").arg(offset.x()).arg(offset.y());
        }

        // Clear of the outline, a pixel is black inside and untouched outside
        // (the spikes' notches included); on it, black or untouched.
        const QRect reach = hole.boundingRect().toRect().adjusted(-1, -1, 1, 1);
        int changed = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                const QString where = QStringLiteral("(%1, %2)").arg(x).arg(y);
                if (pixel != before.pixel(x, y)) {
                    ++changed;
                    QVERIFY2(pixel == Black, qPrintable(where));
                    // A QRect made from vertices spanning 10 to 20 covers only 10 to 19; widening
                    // it by one on each side brings the far vertices in.
                    QVERIFY2(reach.contains(x, y), qPrintable(where));
                }
                // Within 1.5 pixels of the outline, rounding decides whether a pixel is painted,
                // so neither answer is demanded. The checks above have already made sure that a
                // change here is to black.
                if (distanceToOutline(QPointF(x, y), hole) < 1.5)
                    continue;
                if (hole.containsPoint(QPointF(x, y), Qt::OddEvenFill))
                    QVERIFY2(pixel == Black, qPrintable(where + " inside"));
                else
                    QVERIFY2(pixel == before.pixel(x, y), qPrintable(where + " outside"));
            }
        }
        if (whole) {
            const double area = areaOf(hole);
            // Filling a shape and drawing its outline paints more than its area, but by less than
            // one pixel per unit of perimeter. A 10 by 10 square paints 11 × 11 = 121 pixels,
            // between 100 and 100 + 40.
            QVERIFY2(changed >= area && changed <= area + perimeterOf(hole),
                qPrintable(QStringLiteral("%1 pixels for an area of %2").arg(changed).arg(area)));
        }
        QVERIFY2(unpainted.isEmpty(), qPrintable("vertices left unpainted: " + unpainted.join(QStringLiteral(", "))));
    }

    void gunFiresOncePerPeriod()
    {
        RecordedSounds sounds;
        Gun gun;
        Canvas picture(QSize(64, 48));
        paintPattern(picture);
        BareTool tool("gun", picture, sounds);
        gun.FireGun(tool.context, QPoint(20, 20));
        const QImage afterFirst = picture.image().copy();

        // Aimed elsewhere than the first shot, so that a hole made by mistake would show in the
        // picture and not vanish in the one already there.
        gun.FireGun(tool.context, QPoint(44, 30));
        QCOMPARE(sounds.calls, QStringList { "once gun.wav" });
        QCOMPARE(picture.image(), afterFirst);
        QVERIFY(gun.TimerGun.Enabled());

        // The period ends.
        gun.TimerGun.stop();
        // The refused shot is dropped, not put off: the end of the period draws nothing by itself.
        QCOMPARE(picture.image(), afterFirst);

        gun.FireGun(tool.context, QPoint(44, 30));
        QCOMPARE(sounds.calls, (QStringList { "once gun.wav", "once gun.wav" }));
        QCOMPARE(picture.image().pixel(44, 30), Black);
        QCOMPARE(picture.image().pixel(44, 40), Black);
        QVERIFY(gun.TimerGun.Enabled());
    }

    void surfaceFiresAtThePressThenOncePerPeriodAlongTheDrag()
    {
        // Declared before the fixture and therefore destroyed after it, so the recorder is still
        // there while the fixture is taken down.
        RecordedSounds sounds;
        PlayFixture play;
        Gun& gun = FrmDeskTop->gun;
        // The test rearms the gun itself.
        freeze(gun.TimerGun);
        QTest::mouseClick(play.palette->BtnGun, Qt::LeftButton);
        TImage* surface = FrmDeskTop->ImageDeskTop;
        // Forgets whatever choosing the tool may have played, so the lists below count from the
        // press.
        sounds.calls.clear();

        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(sounds.calls, QStringList { "once gun.wav" });
        QCOMPARE(play.picture().image().pixel(100, 100), Black);
        QCOMPARE(play.picture().image().pixel(100, 110), Black);
        const QImage afterPress = play.picture().image().copy();

        // Five moves, at x = 130, 160, 190, 220 and 250, all within the period that the press
        // began; none may sound or leave a mark.
        for (int x = 130; x <= 250; x += 30)
            QTest::mouseMove(surface, QPoint(x, 100));
        QCOMPARE(sounds.calls, QStringList { "once gun.wav" });
        QCOMPARE(play.picture().image(), afterPress);

        gun.TimerGun.stop();
        QTest::mouseMove(surface, QPoint(300, 140));
        QCOMPARE(sounds.calls, (QStringList { "once gun.wav", "once gun.wav" }));
        QCOMPARE(play.picture().image().pixel(300, 140), Black);
        QCOMPARE(play.picture().image().pixel(300, 150), Black);
        // The last refused move is not made up for once the gun is ready again; only the new
        // position gets a hole.
        QCOMPARE(play.picture().image().pixel(250, 100), White);

        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(300, 140));
        QCOMPARE(sounds.calls.size(), 2);
        // LastX and LastY still hold the press, although the latest shot went to (300, 140):
        // neither the drag nor the release moves them.
        QCOMPARE(FrmDeskTop->LastX, 100);
        QCOMPARE(FrmDeskTop->LastY, 100);
    }
};

// The surface test needs widgets, so the main function made here must set up an application before
// the tests run. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestKnifeGun)
#include "tst_knife_gun.moc"
