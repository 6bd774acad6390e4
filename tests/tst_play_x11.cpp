/*
 * Plays with the palette and the surface on a real X server and checks the cursor it shows, the
 * input it delivers and the pixels on the screen. The tests build a PlayFixture, wait until its
 * windows are exposed, and send most input through xdotool. That input arrives through the server
 * some time later, so the checks after it poll before they compare. The drawing test also runs
 * each tool on a canvas of its own, with the same clock and random seed, to learn what the screen
 * must show.
 */
#include "BareTool.h"
#include "PlayFixture.h"

#include "RecordedSounds.h"

#include "assets/Pictures.h"
#include "components/Random.h"
#include "components/TSpeedButton.h"
#include "desktop/Bomb.h"
#include "desktop/Crayon.h"
#include "desktop/Gun.h"
#include "desktop/Hammer.h"
#include "desktop/Knife.h"

#include "XDesktop.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// Last: Xlib's macros would clash with the Qt headers above.
#include "ServerCursor.h"

// Runs on a private Xvfb desktop with openbox: what the X server itself shows
// and delivers, with real input from xdotool.
using namespace XDesktop;

namespace {

// The name selects the drawing to compare with: "PENCIL" is read from :/cursors/PENCIL.xpm. Image
// and hot spot are both handed to the comparison.
bool showsCursor(const ServerCursor::Shown& shown, const char* name, QPoint hotSpot)
{
    const QImage drawn(QStringLiteral(":/cursors/%1.xpm").arg(QLatin1String(name)));
    return ServerCursor::shows(shown, drawn.convertToFormat(QImage::Format_ARGB32), hotSpot);
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Asks a window to close as a window manager does for Alt+F4.
bool askToClose(WId window)
{
    // A connection of its own, so the request comes from outside the program's Qt connection, as a
    // window manager's would.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs: the first names the protocol, the second carries
    // the time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    // The result only says that the request could be encoded, not that the window obeyed.
    const bool sent = XSendEvent(display, Window(window), False, NoEventMask, &event) != 0;
    // Closing the connection also sends off what Xlib still holds in its queue, so the event is on
    // its way before this returns.
    XCloseDisplay(display);
    return sent;
}

} // namespace

class TestPlayX11 : public QObject {
    Q_OBJECT

private slots:
    // Where the surface has the focus, as under XWayland, Alt+F4 reaches it:
    // the program ends as from the palette, rather than lose the copy alone.
    void closingTheSurfaceEndsTheProgram()
    {
        PlayFixture play;
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        // The spy watches the palette although the surface is asked to close, because ending the
        // whole program is the point.
        QSignalSpy closed(play.palette.get(), &TMenuForm::closed);
        QVERIFY(askToClose(FrmDeskTop->winId()));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!play.palette->isVisible());
    }

    void surfaceShowsTheChosenToolsCursorWithItsHotSpot_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::newRow("crayon") << "BTNPEN" << "PENCIL" << QPoint(3, 3);
        QTest::newRow("bomb") << "BTNBomb" << "BOMB" << QPoint(16, 20);
        QTest::newRow("knife") << "BTNKnife" << "KNIFE" << QPoint(0, 0);
        QTest::newRow("hammer") << "BTNHammer" << "HAMMER" << QPoint(20, 12);
        QTest::newRow("poison") << "Btnpoison" << "POISON" << QPoint(0, 0);
        QTest::newRow("gun") << "BtnGun" << "GUN" << QPoint(31, 13);
    }

    void surfaceShowsTheChosenToolsCursorWithItsHotSpot()
    {
        QFETCH(QString, button);
        QFETCH(QString, cursor);
        QFETCH(QPoint, hotSpot);
        // The whole wait: a window manager takes a moment to forget a window.
        PlayFixture play(std::chrono::seconds(1));
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        // Pointer targets are computed from window positions, so both windows must have come to
        // rest before any are worked out.
        QTRY_VERIFY(settled(play.palette.get()));
        QTRY_VERIFY(settled(FrmDeskTop));
        auto* toolButton = play.palette->findChild<TSpeedButton*>(button);
        QVERIFY(toolButton);

        QCOMPARE(moveTo(centreOf(toolButton)), 0);
        QCOMPARE(xdotool({ "click", "1" }), 0);
        // Waits until the program has handled the click, so the tool is chosen before the pointer
        // moves over the surface.
        QTRY_VERIFY(toolButton->Down());
        QCOMPARE(moveTo(FrmDeskTop->mapToGlobal(QPoint(300, 500))), 0);

        const QByteArray name = cursor.toLatin1();
        QTRY_VERIFY(showsCursor(ServerCursor::now(), name.constData(), hotSpot));
    }

    void dragCapturedByThePictureDrawsUnderThePalette()
    {
        // The whole wait: a window manager takes a moment to forget a window.
        PlayFixture play(std::chrono::seconds(1));
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        QTRY_VERIFY(settled(play.palette.get()));
        QTRY_VERIFY(settled(FrmDeskTop));
        QCOMPARE(moveTo(centreOf(play.palette->BTNPEN)), 0);
        QCOMPARE(xdotool({ "click", "1" }), 0);
        QTRY_VERIFY(play.palette->BTNPEN->Down());

        const QPoint underPalette = FrmDeskTop->ImageDeskTop->mapFromGlobal(centreOf(play.palette.get()));
        // Starts 250 pixels to the side of the palette's centre, on whichever side has room, and
        // 150 below it. A centre at x = 640 gives 390, one at x = 300 gives 550. Half the palette
        // is 86 wide, so the press lands on the picture and not on the palette.
        const QPoint start(underPalette.x() < 400 ? underPalette.x() + 250 : underPalette.x() - 250, underPalette.y() + 150);
        QCOMPARE(moveTo(FrmDeskTop->ImageDeskTop->mapToGlobal(start)), 0);
        QCOMPARE(xdotool({ "mousedown", "1" }), 0);
        // The button is still down, so the picture that took the press keeps receiving the moves,
        // even with the pointer over the palette.
        QCOMPARE(moveTo(centreOf(play.palette.get())), 0);
        QCOMPARE(xdotool({ "mouseup", "1" }), 0);

        const QPoint middle = (start + underPalette) / 2;
        QTRY_COMPARE(play.picture().image().pixel(underPalette), qRgb(255, 0, 0));
        // No polling needed here: the end of the stroke has already been drawn, and the middle
        // comes before it.
        QCOMPARE(play.picture().image().pixel(middle), qRgb(255, 0, 0));
        QCOMPARE(play.picture().image().pixel(start + QPoint(0, -20)), qRgb(255, 255, 255));
    }

    // The second press of a double click is a press like any other: two
    // hammer blows.
    void doubleClickIsTwoPresses()
    {
        RecordedSounds sounds;
        PlayFixture play;
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        QTRY_VERIFY(settled(FrmDeskTop));
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        // Drops whatever choosing the hammer recorded, so that only the blows are counted.
        sounds.calls.clear();

        QCOMPARE(moveTo(FrmDeskTop->ImageDeskTop->mapToGlobal(QPoint(300, 300))), 0);
        // At 60 ms apart Qt reports the second press as a double-click event instead of a press. A
        // surface that handled presses alone would sound once.
        QCOMPARE(xdotool({ "click", "--repeat", "2", "--delay", "60", "1" }), 0);

        QTRY_COMPARE(sounds.calls, (QStringList { "once crash.wav", "once crash.wav" }));
    }

    // Each tool chosen and used with real input: the screen over the surface
    // shows exactly what the tool must draw, and nothing else changed.
    void toolsDrawOnTheScreenWhatTheyMust_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("drag");
        // The row's name is also passed to BareTool as the tool's name, so it is more than a
        // label.
        QTest::newRow("crayon") << "BTNPEN" << true;
        QTest::newRow("knife") << "BTNKnife" << true;
        QTest::newRow("gun") << "BtnGun" << false;
        QTest::newRow("bomb") << "BTNBomb" << false;
        QTest::newRow("hammer") << "BTNHammer" << false;
    }

    void toolsDrawOnTheScreenWhatTheyMust()
    {
        QFETCH(QString, button);
        QFETCH(bool, drag);
        PlayFixture play(std::chrono::seconds(1));
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        QTRY_VERIFY(settled(play.palette.get()));
        QTRY_VERIFY(settled(FrmDeskTop));
        auto* toolButton = play.palette->findChild<TSpeedButton*>(button);
        QCOMPARE(moveTo(centreOf(toolButton)), 0);
        QCOMPARE(xdotool({ "click", "1" }), 0);
        QTRY_VERIFY(toolButton->Down());

        // Well away from the palette in the middle of the screen.
        const QPoint from(300, 250);
        const QPoint to(420, 330);
        Canvas expected(play.picture().size());
        // Starts from the surface's present picture, so afterwards the two can differ only by what
        // the tool draws.
        expected.CopyRect(QRect(QPoint(0, 0), expected.size()), play.picture().image(), expected.image().rect());
        RecordedSounds sounds;
        BareTool tool(QString::fromLatin1(QTest::currentDataTag()), expected, sounds);
        // With clock and seed fixed, the rehearsal and the real tool draw the same random numbers.
        Random::setClock([] { return 12345u; });
        Random::setSeed(777);
        if (button == "BTNPEN") {
            Crayon::beginStroke(tool.context, 2, clRed, from);
            Crayon::continueStroke(tool.context, to);
        } else if (button == "BTNKnife") {
            Knife::cut(tool.context, from, to);
        } else if (button == "BtnGun") {
            Gun gun;
            gun.FireGun(tool.context, from);
        } else if (button == "BTNBomb") {
            Bomb bomb;
            bomb.LoadBombFrames();
            bomb.ExplodeBomb(tool.context, from);
            // Stops the timer and steps the frames by hand until the tool is no longer busy, so
            // the expected picture is complete before any real input.
            bomb.TimerBomb.stop();
            while (tool.busy)
                bomb.TimerBombTimer(tool.context);
        } else {
            Hammer::HammerBlow(tool.context, from);
        }
        // The rehearsal has used up numbers from the shared generator. Seeding again puts the real
        // tool at the same start.
        Random::setSeed(777);

        QCOMPARE(moveTo(FrmDeskTop->ImageDeskTop->mapToGlobal(from)), 0);
        QCOMPARE(xdotool({ "mousedown", "1" }), 0);
        if (drag)
            QCOMPARE(moveTo(FrmDeskTop->ImageDeskTop->mapToGlobal(to)), 0);
        QCOMPARE(xdotool({ "mouseup", "1" }), 0);

        // Tools that draw over several timer steps, such as the bomb, need time to reach the final
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(play.picture().image() == expected.image(), 5000);
        QTRY_VERIFY(!Busy);
        const QRect area(FrmDeskTop->ImageDeskTop->mapToGlobal(QPoint(100, 100)), QSize(500, 400));
        // The grab takes whatever is on top, so a palette over this area would appear in it.
        QVERIFY(!area.intersects(play.palette->frameGeometry()));
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage wanted = expected.image().copy(100, 100, 500, 400);
        // Reads the screen itself, not the canvas, and polls because the repaint follows the
        // drawing. The conversion brings the grab to the pixel format it is compared in.
        QTRY_COMPARE(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32),
            wanted);
        // The clock is shared by the whole process, so the fixed one must not stay in place for
        // later tests.
        Random::setClock(nullptr);
    }
};

QTEST_MAIN(TestPlayX11)
#include "tst_play_x11.moc"
