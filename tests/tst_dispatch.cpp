/*
 * Sends presses, releases and moves to the desktop surface and checks which tool answers them. A
 * test builds a PlayFixture for the palette and the surface, puts a tool down with choose(), and
 * then reads the outcome from the sounds that RecordedSounds logged as text, from the picture's
 * pixels or from its pen position. Busy is a global that the program reads too, so a test that
 * sets it relies on cleanup() to clear it again.
 */
#include "PlayFixture.h"
#include "RecordedSounds.h"
#include "ToolButtonsLookup.h"

#include "components/TSpeedButton.h"
#include "sound/Sound.h"

#include <QTest>
#include <QTimer>

namespace {

// An empty name clicks nothing, which is how the "no tool" rows run. The button must be up
// beforehand, since a click on the tool that is down releases it.
void choose(TMenuForm& palette, const QString& tool)
{
    if (!tool.isEmpty())
        QTest::mouseClick(buttonOf(palette, tool), Qt::LeftButton);
}

} // namespace

// Qt Test runs a slot once for each row that its `_data` slot adds, with a new fixture built
// inside the slot each time.
class TestDispatch : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row, also after one that a failed check left early, so a row that sets Busy
    // cannot hold back the next.
    void cleanup() { Busy = false; }

    // A sound that the tool table names but the player does not load
    // would leave its tool silent.
    void everyToolsSoundIsOneThePlayerLoads()
    {
        for (const ToolButton& tool : ToolButtons) {
            // A tool without a sound has a null pointer here and is passed over; QLatin1String is
            // built only from a real name.
            if (tool.sound)
                QVERIFY2(SoundPlayer::Names.contains(QLatin1String(tool.sound)), tool.tool);
        }
    }

    void pressReachesTheToolThatIsDown_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<bool>("penMoved");
        const QStringList none;
        QTest::newRow("no tool") << "" << Qt::LeftButton << false << none << false;
        QTest::newRow("crayon") << "crayon" << Qt::LeftButton << false << none << true;
        QTest::newRow("bomb") << "bomb" << Qt::LeftButton << false << QStringList { "once bomb.wav" } << false;
        QTest::newRow("knife") << "knife" << Qt::LeftButton << false << none << true;
        QTest::newRow("hammer") << "hammer" << Qt::LeftButton << false << QStringList { "once crash.wav" } << true;
        QTest::newRow("gas") << "gas" << Qt::LeftButton << false << QStringList { "repeat poison.wav", "stop" } << true;
        QTest::newRow("gun") << "gun" << Qt::LeftButton << false << QStringList { "once gun.wav" } << false;
        // Three rows for each tool, all expecting silence and a pen that stays put: only the left
        // button, and only while nothing is busy, sets a tool off.
        for (const char* tool : { "crayon", "bomb", "knife", "hammer", "gas", "gun" }) {
            QTest::addRow("%s, right button", tool) << tool << Qt::RightButton << false << none << false;
            QTest::addRow("%s, middle button", tool) << tool << Qt::MiddleButton << false << none << false;
            QTest::addRow("%s while busy", tool) << tool << Qt::LeftButton << true << none << false;
        }
    }

    void pressReachesTheToolThatIsDown()
    {
        QFETCH(QString, tool);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, busy);
        QFETCH(QStringList, sounds);
        QFETCH(bool, penMoved);
        PlayFixture play;
        RecordedSounds recorded;
        choose(*play.palette, tool);
        // A position outside the picture marks the pen as not yet moved, so a press at (37, 29)
        // can't be mistaken for it.
        play.picture().PenPos = QPoint(-1, -1);
        Busy = busy;

        QTest::mousePress(FrmDeskTop->ImageDeskTop, button, {}, QPoint(37, 29));

        // Checked in every row, the busy ones and the other buttons included: the press point is
        // stored even when no tool may act on it.
        QCOMPARE(FrmDeskTop->LastX, 37);
        QCOMPARE(FrmDeskTop->LastY, 29);
        // Compared before the release below, because a knife adds its own sound when it is let go;
        // the knife row therefore expects none.
        QCOMPARE(recorded.calls, sounds);
        QCOMPARE(play.picture().PenPos != QPoint(-1, -1), penMoved);
        // Only the crayon is sure to leave the pen exactly at the press. For the knife, hammer and
        // gas it is enough that the pen has left (-1, -1).
        if (tool == "crayon" && penMoved)
            QCOMPARE(play.picture().PenPos, QPoint(37, 29));
        QTest::mouseRelease(FrmDeskTop->ImageDeskTop, button, {}, QPoint(37, 29));
    }

    void releaseCutsOnlyWithTheKnife_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("knife") << "knife" << Qt::LeftButton << QStringList { "once knife.wav" };
        QTest::newRow("knife, right button") << "knife" << Qt::RightButton << QStringList();
        QTest::newRow("crayon") << "crayon" << Qt::LeftButton << QStringList();
        QTest::newRow("no tool") << "" << Qt::LeftButton << QStringList();
    }

    void releaseCutsOnlyWithTheKnife()
    {
        QFETCH(QString, tool);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QStringList, sounds);
        PlayFixture play;
        choose(*play.palette, tool);
        RecordedSounds recorded;
        // Calls the handler directly, with no press before it, so that whatever is recorded comes
        // from the release alone.
        FrmDeskTop->ImageDeskTopMouseUp(button, {}, 80, 60);
        QCOMPARE(recorded.calls, sounds);
    }

    // A press while an explosion runs only moves the press point, and a knife
    // released after it has ended cuts from there.
    void knifeCutsFromAPressMadeWhileBusy()
    {
        PlayFixture play;
        choose(*play.palette, "knife");
        Busy = true;
        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(100, 100));
        Busy = false;
        QTest::mouseRelease(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(160, 130));
        // The gash lies along the drag, its black half below and left of a
        // cut down to the right.
        QCOMPARE(play.picture().image().pixel(120, 125), qRgb(0, 0, 0));
        // The cut from (100, 100) to (160, 130) falls 1 pixel for every 2 across. At x = 140 it
        // runs at y = 120, so this point is 15 above it; at x = 120 it runs at y = 110, so (120,
        // 125) is 15 below.
        QCOMPARE(play.picture().image().pixel(140, 105), qRgb(255, 255, 255));
    }

    // The hammer lets events run between its cracks: a tool chosen meanwhile
    // is seen by the checks that follow in the same press, the gas and the
    // gun, and not by those before, the bomb.
    void toolChosenDuringABlowActsInTheSamePress_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("gun") << "gun" << QStringList { "once crash.wav", "once gun.wav" };
        QTest::newRow("gas") << "gas" << QStringList { "once crash.wav", "repeat poison.wav", "stop" };
        QTest::newRow("bomb") << "bomb" << QStringList { "once crash.wav" };
    }

    void toolChosenDuringABlowActsInTheSamePress()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, sounds);
        PlayFixture play;
        RecordedSounds recorded;
        choose(*play.palette, "hammer");
        // Waits in the queue until the hammer first lets events run, which happens inside the
        // mousePress below. The locals captured by reference are therefore still alive when it
        // fires.
        QTimer::singleShot(0, play.palette.get(), [&] { choose(*play.palette, chosen); });

        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(200, 200));

        QCOMPARE(recorded.calls, sounds);
        if (chosen == "gun")
            QCOMPARE(play.picture().image().pixel(200, 200), qRgb(0, 0, 0));
    }

    void movesWithoutTheLeftButtonDoNothing()
    {
        PlayFixture play;
        RecordedSounds recorded;
        choose(*play.palette, "gun");
        // QImage shares its pixels until one side is written to, so this keeps the old picture
        // even if a move draws.
        const QImage before = play.picture().image();
        // The gun is the tool to try here because it also fires on a move, as long as the left
        // button is held.
        FrmDeskTop->ImageDeskTopMouseMove(Qt::RightButton, 40, 40);
        FrmDeskTop->ImageDeskTopMouseMove({}, 40, 40);
        QCOMPARE(recorded.calls, QStringList());
        QCOMPARE(play.picture().image(), before);
    }
};

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
