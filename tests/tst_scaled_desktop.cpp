#include "BareTool.h"
#include "Explosion.h"
#include "RecordedSounds.h"

#include "components/TSpeedButton.h"
#include "desktop/Crayon.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"
#include "palette/PenDialog.h"

#include "XDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QtMath>

// Last: Xlib's macros would clash with the Qt headers above.
#include "ServerCursor.h"
#include "ServerPixels.h"

// Runs on a private 3840 × 2160 Xvfb desktop with openbox and a 30-pixel top
// panel, at the scale the environment gives Qt (QT_SCALE_FACTOR, or Xft.dpi
// in the X resources); GUSHARIN_TEST_RATIO says which device pixel ratio
// that must give. Everything is checked in the X server's own pixels.
using namespace XDesktop;
using namespace ServerPixels;

class TestScaledDesktop : public QObject {
    Q_OBJECT

    qreal ratio = 1;
    QImage desktop;
    // The work area in the server's pixels, under the 30-pixel panel.
    QRect workArea;
    std::unique_ptr<TMenuForm> palette;

    QPoint global(QPoint logicalInPicture) const
    {
        return workArea.topLeft() + QPointF(logicalInPicture * ratio).toPoint();
    }

    void choose(TSpeedButton* tool)
    {
        if (!tool->Down())
            QTest::mouseClick(tool, Qt::LeftButton);
        QVERIFY(tool->Down());
    }

    // The screen under the surface, apart from the palette and its frame.
    QString screenDiffersFrom(const QImage& wanted)
    {
        const QRect paletteFrame = frameOf(palette->winId()).translated(-workArea.topLeft());
        return differences(serverPixels(workArea), wanted, paletteFrame);
    }

private slots:
    void initTestCase()
    {
        ratio = qEnvironmentVariable("GUSHARIN_TEST_RATIO", QStringLiteral("1")).toDouble();
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), ratio);
        const QSize rootSize = QSizeF(screen->geometry().size() * ratio).toSize();
        QCOMPARE(rootSize, QSize(3840, 2160));
        workArea = QRect(0, 30, 3840, 2130);
        desktop = devicePattern(rootSize);
        QVERIFY(showOnRootWindow(desktop));

        palette = std::make_unique<TMenuForm>();
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
        QTest::mouseClick(palette->BTNLoad, Qt::LeftButton);
        QVERIFY(FrmDeskTop);
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        // Framed by the window manager: the comparisons leave out its frame
        // as the server has it.
        QTRY_VERIFY(frameOf(palette->winId()) != serverGeometry(palette->winId()));
    }

    void copyShowsEveryDevicePixelOfTheDesktop()
    {
        QTRY_COMPARE(serverGeometry(FrmDeskTop->winId()), workArea);
        const QImage wanted = desktop.copy(workArea);
        QCOMPARE(FrmDeskTop->picture().image().size(), workArea.size());
        QVERIFY(FrmDeskTop->picture().image().convertToFormat(QImage::Format_RGB32) == wanted);
        const QString shown = screenDiffersFrom(wanted);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    void toolCursorIsScaledWithItsHotSpot()
    {
        choose(palette->BTNBomb);
        QCOMPARE(moveTo(global(QPoint(1000, 800))), 0);
        const int side = qRound(32 * ratio);
        const QImage drawn = Explosion::nearest(QImage(QStringLiteral(":/cursors/BOMB.xpm")), side);
        const QPoint hotSpot = QPointF(QPointF(16, 20) * ratio).toPoint();
        QTRY_VERIFY(ServerCursor::shows(ServerCursor::now(), drawn, hotSpot));

    }

    // The explosion's top-left corner is the device pixel under the hot
    // spot; it spans 32 logical pixels, its frames scaled by nearest
    // neighbour and ANDed over the desktop; nothing else changes.
    void bombLandsUnderTheHotSpotAndKeepsItsSize()
    {
        const QImage before = serverPixels(workArea);
        choose(palette->BTNBomb);
        const QPoint at(600, 600);
        QCOMPARE(moveTo(global(at)), 0);
        QCOMPARE(xdotool({ "click", "1" }), 0);
        QTRY_VERIFY(Busy);
        QTRY_VERIFY_WITH_TIMEOUT(!Busy, 5000);

        const QImage wanted = Explosion::scorched(before, global(at) - workArea.topLeft(), qRound(32 * ratio));
        QTRY_VERIFY2(screenDiffersFrom(wanted).isEmpty(), qPrintable(screenDiffersFrom(wanted)));
    }

    // A drag draws from the device pixel under the hot spot, as sharp as
    // the screen allows: the same stroke as on a bare picture of the same
    // ratio.
    void crayonDrawsSharpFromUnderTheHotSpot()
    {
        choose(palette->BTNPEN);
        const QPoint from(1300, 300);
        const QPoint to(1500, 420);
        Canvas expected(FrmDeskTop->picture().size(), ratio);
        expected.CopyRect(QRect(QPoint(0, 0), expected.size()), FrmDeskTop->picture().image(),
            QRect(QPoint(0, 0), expected.size()));
        RecordedSounds sounds;
        BareTool tool("crayon", expected, sounds);
        Crayon::beginStroke(tool.context, palette->PenWidth, palette->PenColor, from);
        Crayon::continueStroke(tool.context, to);

        QCOMPARE(moveTo(global(from)), 0);
        QCOMPARE(xdotool({ "mousedown", "1" }), 0);
        QCOMPARE(moveTo(global(to)), 0);
        QCOMPARE(xdotool({ "mouseup", "1" }), 0);

        QTRY_VERIFY(FrmDeskTop->picture().image() == expected.image());
        QTRY_VERIFY2(screenDiffersFrom(expected.image()).isEmpty(), qPrintable(screenDiffersFrom(expected.image())));
        const QPoint hotSpot = global(from);
        QCOMPARE(serverPixels(QRect(hotSpot, QSize(1, 1))).pixel(0, 0) & RGB_MASK, toQColor(palette->PenColor).rgb() & RGB_MASK);
    }

    // Hidden for each copy and shown again, the palette comes back where it
    // was, in the server's own pixels: where the window manager first put
    // it, and where the user moved it since.
    void paletteKeepsItsPlaceOverCopies()
    {
        const WId id = palette->winId();
        const QRect placed = serverGeometry(id);
        const QRect moved(QPoint(800, 700), placed.size());
        for (const QRect& kept : { placed, moved }) {
            if (kept == moved) {
                QCOMPARE(xdotool({ "windowmove", QString::number(id), "800", "700" }), 0);
                QTRY_COMPARE(serverGeometry(id), moved);
            }
            // The window manager frames the palette again after each copy,
            // which takes seconds on a busy machine of two cores.
            for (int copy = 1; copy <= 3; ++copy) {
                QTest::mouseClick(palette->BTNLoad, Qt::LeftButton);
                QTRY_VERIFY(palette->isVisible());
                QTRY_COMPARE_WITH_TIMEOUT(serverGeometry(id), kept, 10000);
            }
        }
    }

    // The width dialog's frame, as the window manager drew it, is centred
    // on the screen in the server's pixels.
    void widthDialogIsCentredWithItsFrame()
    {
        QRect frame;
        QTimer::singleShot(0, palette.get(), [&] {
            auto* dialog = palette->findChild<TOKRightDlg*>();
            QElapsedTimer waited;
            waited.start();
            while (dialog && waited.elapsed() < 5000) {
                frame = frameOf(dialog->winId());
                if (dialog->isVisible() && frame != serverGeometry(dialog->winId()))
                    break;
                QTest::qWait(20);
            }
            if (dialog)
                dialog->reject();
        });
        palette->PenWidthChange();
        const QPoint centre = QRectF(frame).center().toPoint();
        const QPoint screenCentre(3840 / 2, 2160 / 2);
        QVERIFY2((centre - screenCentre).manhattanLength() <= 2 * qCeil(ratio),
            qPrintable(QStringLiteral("the frame %1,%2 %3x%4 is centred at %5,%6")
                           .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                           .arg(centre.x()).arg(centre.y())));
    }

    void cleanupTestCase()
    {
        palette.reset();
    }
};

QTEST_MAIN(TestScaledDesktop)
#include "tst_scaled_desktop.moc"
