/*
 * Checks the program's built-in pictures pixel by pixel: tool cursors, explosion frames, button
 * glyphs and the main icon. Each is loaded by name through Pictures and compared with facts
 * written down here, such as size, hot spot, palette and transparent colour. For glyphs the source
 * file is also read directly, so that the icon made from it can be held against the drawing. The
 * tests share no state and can run in any order; the data functions supply the rows that their
 * namesakes fetch.
 */
#include "assets/Pictures.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QSet>
#include <QTest>

namespace {

// The sixteen colours every bitmap of the program is drawn in.
const QSet<QRgb> StandardColours = {
    qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0),
    qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0),
    qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// Collects the distinct colours with alpha forced to opaque, so that the values compare equal to
// those made by qRgb. A fully transparent white pixel, 0x00FFFFFF, is therefore counted as
// 0xFFFFFFFF.
QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xFF000000);
    return colours;
}

} // namespace

// Keeps no members, so a new picture usually needs just a new row in the matching data function.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void toolCursors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("hotSpot");
        // Tells whether the pixel under the hot spot is drawn. For KNIFE and POISON the hot spot
        // is the corner (0, 0), which lies on a clear pixel.
        QTest::addColumn<bool>("hotSpotOnTheShape");
        QTest::newRow("PENCIL") << "PENCIL" << QPoint(3, 3) << true;
        QTest::newRow("BOMB") << "BOMB" << QPoint(16, 20) << true;
        QTest::newRow("KNIFE") << "KNIFE" << QPoint(0, 0) << false;
        QTest::newRow("HAMMER") << "HAMMER" << QPoint(20, 12) << true;
        QTest::newRow("POISON") << "POISON" << QPoint(0, 0) << false;
        QTest::newRow("GUN") << "GUN" << QPoint(31, 13) << true;
    }

    void toolCursors()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, hotSpot);
        QFETCH(bool, hotSpotOnTheShape);

        const std::optional<QCursor> cursor = Pictures::loadCursor(name);
        QVERIFY(cursor);
        QCOMPARE(cursor->hotSpot(), hotSpot);
        // One bit per pixel lets the loops below compare palette indices instead of colours.
        const QImage bits = cursor->bitmap().toImage().convertToFormat(QImage::Format_Mono);
        const QImage mask = cursor->mask().toImage().convertToFormat(QImage::Format_Mono);
        QCOMPARE(bits.size(), QSize(32, 32));
        QCOMPARE(mask.size(), QSize(32, 32));

        int opaque = 0;
        int black = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Black in a mask means that the pixel is shown. Its index is looked up in the
                // colour table because a mono image may store black as either 0 or 1.
                const bool inMask = mask.pixelIndex(x, y) == mask.colorTable().indexOf(qRgb(0, 0, 0));
                const bool isBlack = bits.pixelIndex(x, y) == bits.colorTable().indexOf(qRgb(0, 0, 0));
                opaque += inMask;
                // Black counts only where the mask shows it; a black bit under a clear mask is not
                // part of the shape.
                black += inMask && isBlack;
            }
        }
        // A real two-colour shape: some of it black, some white, the rest clear.
        QVERIFY2(opaque > 60 && opaque < 32 * 32 - 60, qPrintable(QString::number(opaque)));
        // Both bounds are strict, so the shape must have at least one black and one white pixel.
        QVERIFY(black > 0 && black < opaque);
        const bool hotSpotDrawn = mask.pixelIndex(hotSpot) == mask.colorTable().indexOf(qRgb(0, 0, 0));
        QCOMPARE(hotSpotDrawn, hotSpotOnTheShape);
    }

    void unknownCursorNameLoadsNothing()
    {
        QVERIFY(!Pictures::loadCursor(QStringLiteral("SWORD")));
        // Names are case-sensitive: PENCIL loads, its lower-case form does not.
        QVERIFY(!Pictures::loadCursor(QStringLiteral("pencil")));
    }

    void explosionBitmapsEndAfterExactlyNine()
    {
        int count = 0;
        // Counts upwards until the first null image, so a gap in the numbers would end the count
        // early. With BM0 to BM8 present and BM9 absent, it stops at 9.
        while (!Pictures::loadBitmap(QStringLiteral("BM%1").arg(count)).isNull())
            ++count;
        QCOMPARE(count, 9);
    }

    void explosionBitmaps_data()
    {
        QTest::addColumn<int>("number");
        for (int n = 0; n <= 8; ++n)
            QTest::addRow("BM%d", n) << n;
    }

    void explosionBitmaps()
    {
        QFETCH(int, number);
        const QImage frame = Pictures::loadBitmap(QStringLiteral("BM%1").arg(number));
        QCOMPARE(frame.size(), QSize(32, 32));
        const QSet<QRgb> colours = coloursOf(frame);
        QVERIFY(colours.size() <= 16);
        // Given a set, contains tests for a subset: every colour of the frame must be among the
        // sixteen.
        QVERIFY(StandardColours.contains(colours));
        // BM0 is solid black and has no white background, so it leaves before the checks that the
        // other frames must pass.
        if (number == 0) {
            QCOMPARE(colours, QSet<QRgb>({ qRgb(0, 0, 0) }));
            return;
        }
        // White is the background that the explosion leaves untouched: the
        // frame's border shows it, except in the full blast.
        QVERIFY(colours.contains(qRgb(255, 255, 255)));
        if (number != 5)
            QCOMPARE(frame.pixel(0, 0) | 0xFF000000, qRgb(255, 255, 255));
        // White plus at least two more colours, so a blank or one-colour frame fails.
        QVERIFY(colours.size() >= 3);
    }

    void glyphs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("transparent");
        // True for drawings 32 pixels wide, which hold the normal picture on the left and the
        // disabled one on the right; the others are 16 wide and hold just the normal one.
        QTest::addColumn<bool>("ownDisabledImage");
        const QRgb olive = qRgb(128, 128, 0);
        const QRgb purple = qRgb(128, 0, 128);
        const QRgb white = qRgb(255, 255, 255);
        QTest::newRow("end") << "end" << olive << true;
        QTest::newRow("load") << "load" << olive << true;
        QTest::newRow("pen") << "pen" << purple << true;
        QTest::newRow("bomb") << "bomb" << white << false;
        QTest::newRow("knife") << "knife" << white << false;
        QTest::newRow("poison") << "poison" << white << false;
        QTest::newRow("hammer") << "hammer" << white << false;
        QTest::newRow("gun") << "gun" << white << false;
    }

    void glyphs()
    {
        QFETCH(QString, name);
        QFETCH(QRgb, transparent);
        QFETCH(bool, ownDisabledImage);

        const QImage source(QStringLiteral(":/glyphs/%1.xpm").arg(name));
        QCOMPARE(source.size(), ownDisabledImage ? QSize(32, 16) : QSize(16, 16));
        // The bottom-left pixel of the drawing carries the colour that becomes transparent. For a
        // wide drawing this is still the corner of the normal half.
        QCOMPARE(source.pixel(0, 15) | 0xFF000000, transparent);
        QVERIFY(StandardColours.contains(coloursOf(source)));

        const QIcon icon = Pictures::loadGlyph(name);
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
        QCOMPARE(normal.size(), QSize(16, 16));
        int clear = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool isTransparentColour = (source.pixel(x, y) | 0xFF000000) == transparent;
                // Compares both ways: a pixel is clear exactly when the drawing has the
                // transparent colour there, so neither holes in the shape nor leftovers of the
                // background pass.
                QCOMPARE(qAlpha(normal.pixel(x, y)) == 0, isTransparentColour);
                clear += isTransparentColour;
            }
        }
        // Rules out a glyph that is wholly opaque or wholly clear, which the comparison alone
        // would accept if the drawing were so.
        QVERIFY(clear > 0 && clear < 16 * 16);
        // Sharp on a screen at twice the scale: each pixel a 2 × 2 block.
        const QImage doubled = icon.pixmap(QSize(16, 16), 2.0, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(doubled.size(), QSize(32, 32));
        // Integer division maps each large pixel to its source: (5, 7) and (4, 6) both come from
        // (2, 3). Any smoothing would produce blended colours and fail.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(doubled.pixel(x, y), normal.convertToFormat(QImage::Format_ARGB32).pixel(x / 2, y / 2));
        if (ownDisabledImage) {
            const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            // Takes the right half of the drawing. Pixels in the transparent colour are skipped
            // below, so only the drawn part of the disabled picture is compared.
            const QImage drawnDisabled = source.copy(16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if ((drawnDisabled.pixel(x, y) | 0xFF000000) != transparent)
                        QCOMPARE(disabled.pixel(x, y), drawnDisabled.pixel(x, y));
        }
    }

    void mainIcon()
    {
        const QIcon icon = Pictures::mainIcon();
        // The list is compared in order, so the sizes must come smallest first, as one to four
        // times 32.
        QCOMPARE(icon.availableSizes(), QList<QSize>({ QSize(32, 32), QSize(64, 64), QSize(96, 96), QSize(128, 128) }));
        const QImage image = icon.pixmap(32, 32).toImage();
        const QImage doubled = icon.pixmap(64, 64).toImage();
        // Checks the doubled size for plain pixel repetition; the two larger ones are checked just
        // for being available.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QCOMPARE(doubled.pixel(x, y), image.pixel(x / 2, y / 2));
        const QSet<QRgb> colours = coloursOf(image);
        QVERIFY(StandardColours.contains(colours));
        QVERIFY(colours.size() >= 3);
    }
};

// Pixmaps and cursors need a GUI application object, which this macro creates before it runs the
// tests.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
