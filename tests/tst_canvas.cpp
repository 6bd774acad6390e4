/*
 * Checks the canvas against pictures whose pixels can be worked out by hand: colour conversion
 * both ways, the state of a new canvas, and CopyRect with clipping, device pixel ratios and alpha.
 * CopyRect returns the rectangle it touched and passes the same one to the touched handler, and
 * both are compared along with the pixels. The canvas takes sizes and rectangles in logical units,
 * while pixel() on its image reads real pixels; the two differ once the ratio is not 1.
 */
#include "components/Canvas.h"
#include "components/TColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <vector>

class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void colorConversion_data()
    {
        QTest::addColumn<TColor>("color");
        QTest::addColumn<QColor>("qcolor");
        QTest::newRow("red") << clRed << QColor(255, 0, 0);
        QTest::newRow("white") << clWhite << QColor(255, 255, 255);
        QTest::newRow("black") << clBlack << QColor(0, 0, 0);
        QTest::newRow("silver") << clSilver << QColor(192, 192, 192);
        // Red is the low byte and blue the high one, the reverse of qRgb: 0x00123456 is red 0x56,
        // green 0x34 and blue 0x12.
        QTest::newRow("blue byte is the high one") << TColor(0x00123456) << QColor(0x56, 0x34, 0x12);
    }

    void colorConversion()
    {
        QFETCH(TColor, color);
        QFETCH(QColor, qcolor);
        QCOMPARE(toQColor(color), qcolor);
        QCOMPARE(fromQColor(qcolor), color);
    }

    void buttonFaceFollowsTheSystemPalette()
    {
        // This colour has no fixed value for the table above, so the expectation is read from the
        // palette at run time.
        QCOMPARE(toQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Button));
    }

    void newPictureIsWhiteAndDrawingStateHasItsDefaults()
    {
        const Canvas canvas(QSize(5, 4));
        QCOMPARE(canvas.image().format(), QImage::Format_RGB32);
        QCOMPARE(canvas.size(), QSize(5, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(canvas.image().pixel(x, y), qRgb(255, 255, 255));
        QCOMPARE(canvas.CopyMode, cmSrcCopy);
        QCOMPARE(canvas.Brush.Style, BrushStyle::Solid);
    }

    // A source whose every pixel differs, so that any shift shows.
    static QImage numberedSource(QSize size)
    {
        QImage source(size, QImage::Format_RGB32);
        // Red counts columns and green rows: (2, 1) holds (20, 10, 100). The values stay distinct
        // up to 26 pixels a side, where 25 * 10 still fits a byte.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                source.setPixel(x, y, qRgb(x * 10, y * 10, 100));
        return source;
    }

    void sourceCopyCopiesPixelForPixelAndReportsOnlyWhatChanged_data()
    {
        QTest::addColumn<QRect>("dest");
        QTest::addColumn<QPoint>("sourceCorner");
        QTest::addColumn<QRect>("expectedTouched");
        QTest::newRow("inside") << QRect(2, 1, 3, 2) << QPoint(0, 0) << QRect(2, 1, 3, 2);
        // The canvas is 8 x 6, so of columns 6 to 9 and rows 5 to 8 just columns 6 and 7 of row 5
        // remain.
        QTest::newRow("over the right and bottom edges") << QRect(6, 5, 4, 4) << QPoint(0, 0) << QRect(6, 5, 2, 1);
        // Cutting off the left and top must move the source along: canvas pixel (0, 0) takes
        // source pixel (2, 1).
        QTest::newRow("over the top-left corner") << QRect(-2, -1, 4, 3) << QPoint(0, 0) << QRect(0, 0, 2, 2);
        QTest::newRow("outside") << QRect(20, 20, 3, 3) << QPoint(0, 0) << QRect();
        QTest::newRow("from inside the source") << QRect(1, 1, 2, 2) << QPoint(1, 2) << QRect(1, 1, 2, 2);
        // What lies beyond the source's edges is left as it was.
        QTest::newRow("over the source's right and bottom edges") << QRect(1, 1, 4, 4) << QPoint(2, 1) << QRect(1, 1, 4, 4);
        // Source pixel (0, 0) lands on (5, 3), yet the whole destination is reported, not just the
        // part that received pixels.
        QTest::newRow("from before the source's corner") << QRect(3, 2, 4, 3) << QPoint(-2, -1) << QRect(3, 2, 4, 3);
    }

    void sourceCopyCopiesPixelForPixelAndReportsOnlyWhatChanged()
    {
        QFETCH(QRect, dest);
        QFETCH(QPoint, sourceCorner);
        QFETCH(QRect, expectedTouched);
        Canvas canvas(QSize(8, 6));
        std::vector<QRect> repaints;
        canvas.setTouchedHandler([&](const QRect& rect) { repaints.push_back(rect); });
        const QImage source = numberedSource(QSize(4, 4));

        const QRect touched = canvas.CopyRect(dest, source, QRect(sourceCorner, dest.size()));

        QCOMPARE(touched, expectedTouched);
        // An empty result must not call the handler at all; otherwise one call covers the whole
        // copy.
        QCOMPARE(int(repaints.size()), expectedTouched.isEmpty() ? 0 : 1);
        if (!repaints.empty())
            QCOMPARE(repaints.front(), expectedTouched);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const QPoint p(x, y);
                // From canvas point to source point: with the destination at (1, 1) and the corner
                // (1, 2), (2, 2) reads from (2, 3).
                const QPoint from = p - dest.topLeft() + sourceCorner;
                const QRgb expected
                    = dest.contains(p) && source.rect().contains(from) ? source.pixel(from) : qRgb(255, 255, 255);
                QCOMPARE(canvas.image().pixel(p), expected);
            }
        }
    }

    // A whole picture laid over the whole of the canvas, as a desktop copy
    // lays the screen: the canvas keeps its format and its ratio, and the
    // two stay apart when either is drawn on afterwards.
    void wholeSourceCopyStaysApartFromItsSource_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QRect>("sourceRect");
        QImage same = numberedSource(QSize(8, 6));
        // At ratio 2 the 8 x 6 pixels measure 4 x 3, hence the smaller source rectangle.
        same.setDevicePixelRatio(2);
        QTest::newRow("as many pixels at the same ratio") << same << QRect(0, 0, 4, 3);
        QTest::newRow("as many pixels at another ratio") << numberedSource(QSize(8, 6)) << QRect(0, 0, 8, 6);
        QImage translucent = numberedSource(QSize(8, 6)).convertToFormat(QImage::Format_ARGB32);
        translucent.setDevicePixelRatio(2);
        // Nearly transparent: a blend would leave this pixel almost white, while the copy has to
        // keep (40, 80, 120) and drop the alpha.
        translucent.setPixel(3, 2, qRgba(40, 80, 120, 10));
        QTest::newRow("with an alpha channel") << translucent << QRect(0, 0, 4, 3);
    }

    void wholeSourceCopyStaysApartFromItsSource()
    {
        QFETCH(QImage, source);
        QFETCH(QRect, sourceRect);
        const QImage original = source.copy();
        Canvas canvas(QSize(4, 3), 2);

        QCOMPARE(canvas.CopyRect(QRect(0, 0, 4, 3), source, sourceRect), QRect(0, 0, 4, 3));

        QCOMPARE(canvas.image().format(), QImage::Format_RGB32);
        QCOMPARE(canvas.devicePixelRatio(), 2.0);
        QCOMPARE(canvas.image().size(), QSize(8, 6));
        const QImage expected = original.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(canvas.image().pixel(x, y), expected.pixel(x, y));
        // In real pixels the fill covers (0, 0) to (3, 3), so (3, 3) is its last one and (5, 5)
        // below still shows the copy.
        canvas.FillRect(QRect(0, 0, 2, 2));
        QCOMPARE(source, original);
        QCOMPARE(canvas.image().pixel(3, 3), qRgb(255, 255, 255));
        source.fill(Qt::black);
        QCOMPARE(canvas.image().pixel(5, 5), expected.pixel(5, 5));
    }

    void sourceCopyReplacesWhateverWasThere()
    {
        Canvas target(QSize(3, 3));
        Canvas source(QSize(3, 3));
        target.CopyRect(QRect(0, 0, 3, 3), numberedSource(QSize(3, 3)), QRect(0, 0, 3, 3));
        // White laid over colours tells a plain copy from an AND, which would leave the colours
        // standing.
        target.CopyRect(QRect(0, 0, 3, 3), source, QRect(0, 0, 3, 3));
        QCOMPARE(target.image(), source.image());
    }
};

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
