#include "PlayFixture.h"
#include "RecordedSounds.h"
#include "ToolButtonsLookup.h"

#include "components/TSpeedButton.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The hammer, the gas, the gun's moves and the desktop copy let events run
// midway; whatever arrives then must never touch a surface that has gone.
// These run under the sanitizers too, which report any such touch.
class TestReentrancy : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Busy = false; }

    void endCommandMidwayEndsCleanly_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("during a hammer blow") << "hammer";
        QTest::newRow("during a gas run") << "gas";
        QTest::newRow("during a gun drag") << "gun";
    }

    void endCommandMidwayEndsCleanly()
    {
        QFETCH(QString, tool);
        RecordedSounds recorded;
        PlayFixture play;
        QTest::mouseClick(buttonOf(*play.palette, tool), Qt::LeftButton);
        const QPointer<TFrmDeskTop> surface = FrmDeskTop;
        QSignalSpy closed(play.palette.get(), &TMenuForm::closed);
        QTimer::singleShot(0, play.palette.get(), &TMenuForm::BTNEndClick);

        QTest::mousePress(surface->ImageDeskTop, Qt::LeftButton, {}, QPoint(100, 100));
        if (surface && tool == "gun")
            QTest::mouseMove(surface->ImageDeskTop, QPoint(150, 120));

        QCOMPARE(closed.count(), 1);
        QCOMPARE(FrmDeskTop, nullptr);
        QCOMPARE(Busy, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(surface.isNull());
        if (tool == "gas")
            QCOMPARE(recorded.calls, QStringList({ "repeat poison.wav", "stop" }));
    }

    void copyDuringABlowTakesTheRestOfTheCracks()
    {
        RecordedSounds recorded;
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        const QRgb fresh = qRgb(20, 200, 60);
        Surfaces::setScreenReader(flatScreen(fresh));
        QTimer::singleShot(0, play.palette.get(), &TMenuForm::BTNLoadClick);

        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(300, 300));

        const QImage picture = play.picture().image();
        int black = 0;
        int other = 0;
        for (int y = 180; y < 420; ++y) {
            for (int x = 180; x < 420; ++x) {
                const QRgb pixel = picture.pixel(x, y);
                black += pixel == qRgb(0, 0, 0);
                other += pixel != qRgb(0, 0, 0) && pixel != fresh;
            }
        }
        // The first crack went onto the old white picture, which the copy
        // replaced; the cracks after it lie on the fresh copy.
        QVERIFY(black > 0);
        QCOMPARE(other, 0);
        QVERIFY(FrmDeskTop->isVisible());
    }

    // The copy's settle wait lets events run: the palette and its timers
    // carry on while the desktop settles, and a portal's answer can come.
    void theSettleWaitLetsEventsRun()
    {
        RecordedSounds recorded;
        PlayFixture play;
        Surfaces::setSettleTime(std::chrono::milliseconds(1000));
        QElapsedTimer clock;
        qint64 ranAt = -1;
        QTimer::singleShot(0, play.palette.get(), [&] { ranAt = clock.elapsed(); });
        clock.start();

        play.palette->BTNLoadClick();

        QVERIFY(clock.elapsed() >= 1000);
        QVERIFY2(ranAt >= 0 && ranAt < 900, qPrintable(QString::number(ranAt)));
    }

    void pressDuringABlowStartsANestedBlow()
    {
        RecordedSounds recorded;
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        QTimer::singleShot(0, play.palette.get(),
            [] { QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(500, 500)); });

        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(200, 200));

        QCOMPARE(recorded.calls, QStringList({ "once crash.wav", "once crash.wav" }));
        QCOMPARE(play.picture().image().pixel(200, 200), qRgb(0, 0, 0));
        QCOMPARE(play.picture().image().pixel(500, 500), qRgb(0, 0, 0));
        QCOMPARE(FrmDeskTop->LastX, 500);
    }

    void endCommandDuringANestedBlowWaitsForBothToLeave()
    {
        RecordedSounds recorded;
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        const QPointer<TFrmDeskTop> surface = FrmDeskTop;
        QTimer::singleShot(0, play.palette.get(), [&] {
            QTimer::singleShot(0, play.palette.get(), &TMenuForm::BTNEndClick);
            QTest::mousePress(surface->ImageDeskTop, Qt::LeftButton, {}, QPoint(500, 500));
            // The inner blow has left; the outer one has not, so the surface
            // must still be there.
            QVERIFY(surface);
        });

        QTest::mousePress(surface->ImageDeskTop, Qt::LeftButton, {}, QPoint(200, 200));

        QCOMPARE(FrmDeskTop, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(surface.isNull());
    }
};

QTEST_MAIN(TestReentrancy)
#include "tst_reentrancy.moc"
