/*
 * Drives the palette window from its start state through first, repeated, failed and refused
 * desktop copies to the end command. Each test gets a new TMenuForm and a screen reader that
 * answers with one flat colour, so a single pixel of the surface tells which copy it holds. The
 * tests reach the program through the globals MenuForm, FrmDeskTop and Busy, which outlive a test
 * function. That is why cleanup() destroys the palette and flushes deferred deletes before the
 * next test begins.
 */
#include "PaletteCaptions.h"
#include "PlayFixture.h"
#include "SaidLines.h"

#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"

#include <QApplication>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// A screen that cannot be read.
const Surfaces::ScreenReader unreadableScreen = eachPart([](const ScreenPart&) {
    // The empty image stands for the failure and the text for its reason. The user reads that
    // reason inside UnreadableLine, after the fixed opening and before a full stop, so the two
    // strings must change together.
    return ScreenRead { {}, QStringLiteral("the test display does not let programs read the screen") };
});

// What the user is told of it.
const QString UnreadableLine
    = QStringLiteral("the desktop could not be copied: the test display does not let programs read the screen.");

// Needs an open surface, so call it only after a copy has created FrmDeskTop.
QRgb pictureCorner()
{
    return FrmDeskTop->ImageDeskTop->canvas().image().pixel(0, 0);
}

} // namespace

class TestPalette : public QObject {
    Q_OBJECT

    std::unique_ptr<TMenuForm> palette;

private slots:
    void initTestCase()
    {
        // Set once for the whole run, since no test changes it. The screen reader is changed by
        // tests, so init() sets that anew.
        Surfaces::setSettleTime(0ms);
    }

    void init()
    {
        Surfaces::setScreenReader(flatScreen(qRgb(10, 20, 30)));
        palette = std::make_unique<TMenuForm>();
        palette->show();
        // When this check fails, Qt Test does not run the test function that was to follow.
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
    }

    void cleanup()
    {
        palette.reset();
        // Objects given to deleteLater() normally wait for an event loop. Asking for
        // DeferredDelete events by type destroys them here, so no surface lives on into the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void startsWithItsSettingsAndOnlyTheTwoCommands()
    {
        // Only the palette has been constructed at this point, so MenuForm must already be set and
        // no surface may exist before the first copy.
        QCOMPARE(MenuForm, palette.get());
        QCOMPARE(FrmDeskTop, nullptr);
        QCOMPARE(Busy, false);
        QCOMPARE(palette->PenWidth, 2);
        QCOMPARE(palette->PenColor, clRed);
        QCOMPARE(palette->PoisonColor, clWhite);

        QCOMPARE(palette->windowTitle(), PaletteCaptions::First);
        QCOMPARE(palette->size(), QSize(172, 63));
        // Equal minimum and maximum sizes are what keeps the window from being resized.
        QCOMPARE(palette->minimumSize(), palette->maximumSize());
        const Qt::WindowFlags flags = palette->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(palette->palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(palette->font().pixelSize(), 12);
        QVERIFY(!palette->windowIcon().isNull());
        QVERIFY(palette->showsOwnHint());
        QCOMPARE(palette->toolTip(), QStringLiteral("ですくとっぷこぴーぼたんをおしてください"));

        QVERIFY(palette->BTNLoad->isVisible());
        QVERIFY(palette->BTNEND->isVisible());
        QVERIFY(!palette->PanelTools->isVisible());
    }

    void buttonsSitWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("onToolPanel");
        // Positions are relative to the button's parent. PanelTools lies at (0, 0), so both kinds
        // of row read as palette coordinates. The rightmost tool column ends at 72 + 23 = 95,
        // inside the panel's width of 105.
        QTest::newRow("BTNLoad") << "BTNLoad" << QPoint(144, 8) << "ですくとっぷこぴー" << false;
        QTest::newRow("BTNEND") << "BTNEND" << QPoint(144, 32) << "おわり" << false;
        QTest::newRow("BTNPEN") << "BTNPEN" << QPoint(8, 8) << "くれよん（みぎぼたんあり）" << true;
        QTest::newRow("BTNBomb") << "BTNBomb" << QPoint(40, 8) << "ばくだん" << true;
        QTest::newRow("Btnpoison") << "Btnpoison" << QPoint(72, 8) << "どくがす(みぎぼたんあり)" << true;
        QTest::newRow("BTNKnife") << "BTNKnife" << QPoint(8, 32) << "ないふ" << true;
        QTest::newRow("BTNHammer") << "BTNHammer" << QPoint(40, 32) << "はんまー" << true;
        QTest::newRow("BtnGun") << "BtnGun" << QPoint(72, 32) << "ましんがん" << true;
    }

    void buttonsSitWhereTheyBelong()
    {
        QFETCH(QString, button);
        QFETCH(QPoint, position);
        QFETCH(QString, hint);
        QFETCH(bool, onToolPanel);
        // Found by object name, so the first column must match the names the palette gives its
        // buttons.
        auto* const found = palette->findChild<TSpeedButton*>(button);
        QVERIFY(found);

        QCOMPARE(found->geometry(), QRect(position, QSize(23, 22)));
        QCOMPARE(found->toolTip(), hint);
        QVERIFY(!found->icon().isNull());
        QCOMPARE(found->parentWidget(), onToolPanel ? static_cast<QWidget*>(palette->PanelTools) : palette.get());
        QCOMPARE(palette->PanelTools->geometry(), QRect(0, 0, 105, 63));
    }

    void firstCopyOpensThePlayState()
    {
        // A real click rather than a call of BTNLoadClick(), so the connection from button to
        // command is tested too.
        QTest::mouseClick(palette->BTNLoad, Qt::LeftButton);

        QVERIFY(FrmDeskTop);
        QVERIFY(FrmDeskTop->isVisible());
        QVERIFY(palette->isVisible());
        QCOMPARE(FrmDeskTop->windowTitle(), QStringLiteral("FrmDeskTop"));
        QCOMPARE(palette->windowTitle(), PaletteCaptions::Play);
        QVERIFY(palette->PanelTools->isVisible());
        QVERIFY(!palette->showsOwnHint());
        QCOMPARE(palette->BTNLoad->toolTip(), QStringLiteral("ですくとっぷこぴー"));
        QCOMPARE(pictureCorner(), qRgb(10, 20, 30));
    }

    void laterCopyReusesTheSurfaceAndTakesAFreshPicture()
    {
        palette->BTNLoadClick();
        TFrmDeskTop* const first = FrmDeskTop;
        // A new colour makes a picture left over from the first copy show up as a mismatch.
        Surfaces::setScreenReader(flatScreen(qRgb(200, 100, 0)));

        palette->BTNLoadClick();

        QCOMPARE(FrmDeskTop, first);
        QCOMPARE(pictureCorner(), qRgb(200, 100, 0));
        QVERIFY(!palette->showsOwnHint());
    }

    void copyWhileBusyChangesNothing()
    {
        // Busy is raised by hand, first with no surface and then with one open, because a refused
        // copy must neither create a surface nor repaint it.
        Busy = true;
        palette->BTNLoadClick();
        QCOMPARE(FrmDeskTop, nullptr);
        QCOMPARE(palette->windowTitle(), PaletteCaptions::First);
        QVERIFY(palette->showsOwnHint());

        Busy = false;
        palette->BTNLoadClick();
        Surfaces::setScreenReader(flatScreen(qRgb(1, 2, 3)));
        Busy = true;
        palette->BTNLoadClick();
        // The reader would now give (1, 2, 3), so the old colour proves that no new picture was
        // taken.
        QCOMPARE(pictureCorner(), qRgb(10, 20, 30));
        QVERIFY(FrmDeskTop->isVisible());
        // The flag is global and init() does not reset it, so the test has to lower it itself.
        Busy = false;
    }

    void failedCopyLeavesAUsableProgram()
    {
        palette->BTNLoadClick();
        Surfaces::setScreenReader(unreadableScreen);

        SaidLines said;
        palette->BTNLoadClick();
        // Comparing the whole list also checks that the failure is told exactly once.
        QCOMPARE(said.lines, QStringList(UnreadableLine));

        QVERIFY(FrmDeskTop->isVisible());
        QVERIFY(palette->isVisible());
        QVERIFY(palette->BTNLoad->isEnabled());
        // A failed copy keeps the picture of the last good one.
        QCOMPARE(pictureCorner(), qRgb(10, 20, 30));

        Surfaces::setScreenReader(flatScreen(qRgb(7, 8, 9)));
        palette->BTNLoadClick();
        QCOMPARE(pictureCorner(), qRgb(7, 8, 9));
    }

    void failedFirstCopyStillShowsBothWindows()
    {
        Surfaces::setScreenReader(unreadableScreen);
        SaidLines said;
        palette->BTNLoadClick();
        QCOMPARE(said.lines, QStringList(UnreadableLine));
        QVERIFY(FrmDeskTop->isVisible());
        QVERIFY(palette->isVisible());
        QVERIFY(palette->PanelTools->isVisible());
    }

    void endCommandClosesTheProgram_data()
    {
        QTest::addColumn<bool>("copiedFirst");
        QTest::addColumn<bool>("byWindowManager");
        QTest::newRow("end button before any copy") << false << false;
        QTest::newRow("end button after a copy") << true << false;
        QTest::newRow("window manager's close after a copy") << true << true;
    }

    void endCommandClosesTheProgram()
    {
        QFETCH(bool, copiedFirst);
        QFETCH(bool, byWindowManager);
        if (copiedFirst)
            palette->BTNLoadClick();
        // A QPointer turns null when its object is destroyed. It shows the real deletion, which
        // comes later than FrmDeskTop being cleared.
        const QPointer<TFrmDeskTop> surface = FrmDeskTop;
        QSignalSpy closed(palette.get(), &TMenuForm::closed);

        if (byWindowManager)
            palette->close();
        else
            QTest::mouseClick(palette->BTNEND, Qt::LeftButton);

        QCOMPARE(closed.count(), 1);
        QCOMPARE(FrmDeskTop, nullptr);
        QVERIFY(!palette->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(surface.isNull());
    }

    // The zero timer fires as soon as the copy handles events, so BTNEndClick() runs nested inside
    // BTNLoadClick(). The copy must then notice that the program has ended and leave the surface
    // alone.
    void endCommandDuringACopyStopsTheCopyCleanly()
    {
        palette->BTNLoadClick();
        const QPointer<TFrmDeskTop> surface = FrmDeskTop;
        Surfaces::setScreenReader(flatScreen(qRgb(99, 99, 99)));
        // Arrives while the copy lets pending events run.
        QTimer::singleShot(0, palette.get(), &TMenuForm::BTNEndClick);

        palette->BTNLoadClick();

        QCOMPARE(FrmDeskTop, nullptr);
        QVERIFY(!palette->isVisible());
        // The surface is hidden but still alive here, its deletion only pending, so its picture
        // can be read. The colour (99, 99, 99) must not have reached it.
        QVERIFY(surface && !surface->isVisible());
        QCOMPARE(surface->ImageDeskTop->canvas().image().pixel(0, 0), qRgb(10, 20, 30));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(surface.isNull());
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
