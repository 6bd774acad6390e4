#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "components/TSpeedButton.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// The keys go where the keyboard sends them: to the focused button.
QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* receiver = focused();
    QVERIFY2(receiver, "nothing has the keyboard's focus");
    QTest::keyClick(receiver, key, modifiers);
}

QString focusedName()
{
    return focused() ? focused()->objectName() : QString();
}

QString openMenu()
{
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup->objectName() : QString();
}

void closeMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// The button as a screen of that device pixel ratio shows it.
QImage shot(TSpeedButton* button, qreal ratio)
{
    QImage image(int(std::ceil(button->width() * ratio)), int(std::ceil(button->height() * ratio)),
        QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    button->render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// Whether the dotted frame inside the bevel shows: its first dot, just inside
// the two lines of the bevel, and the gap after it.
bool showsFocusFrame(TSpeedButton* button, qreal ratio)
{
    const QImage image = shot(button, ratio);
    const int line = int(std::floor(ratio + 1e-6));
    const QPoint dot(2 * line, 2 * line);
    const QPoint gap(3 * line, 2 * line);
    return image.pixel(dot) == qRgb(0, 0, 0) && image.pixel(gap) != qRgb(0, 0, 0);
}

} // namespace

class TestKeys : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        closeMenus();
        Busy = false;
    }

    void paletteIsActiveAfterACopyWithTheCopyFocused()
    {
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        QCOMPARE(focusedName(), QStringLiteral("BTNLoad"));
    }

    // Tab goes through the tools in the panel's order, then the copy and the
    // end, and round again; Shift+Tab goes back. The arrows move as Tab does.
    void tabMovesTheFocusInThePanelsOrder()
    {
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        const QStringList forward { "BTNEND", "BTNPEN", "BTNBomb", "Btnpoison", "BTNKnife", "BTNHammer", "BtnGun",
            "BTNLoad", "BTNEND" };
        QStringList visited;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            press(Qt::Key_Tab);
            visited << focusedName();
        }
        QCOMPARE(visited, forward);

        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), QStringLiteral("BTNLoad"));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), QStringLiteral("BtnGun"));
        press(Qt::Key_Left);
        QCOMPARE(focusedName(), QStringLiteral("BTNHammer"));
        press(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("BtnGun"));
        // Moving the focus presses nothing.
        for (const ToolButton& tool : ToolButtons)
            QVERIFY(!(play.palette.get()->*tool.button)->Down());
    }

    // Before the first copy the tools are hidden: Tab passes them over, and
    // their keys do nothing, as no click could reach them.
    void beforeTheFirstCopyOnlyTheTwoCommandsAnswer()
    {
        Surfaces::setSettleTime(0ms);
        Surfaces::setScreenReader(flatScreen(Pixels::White));
        TMenuForm palette;
        palette.show();
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&palette));
        QCOMPARE(focusedName(), QStringLiteral("BTNLoad"));
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("BTNEND"));
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("BTNLoad"));

        QSignalSpy clicked(palette.BTNBomb, &QToolButton::clicked);
        press(Qt::Key_2);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!palette.BTNBomb->Down());

        press(Qt::Key_Space);
        QVERIFY(FrmDeskTop);
        QVERIFY(palette.PanelTools->isVisible());
    }

    void spaceAndEnterPressTheFocusedButton_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("space") << Qt::Key_Space;
        QTest::newRow("enter") << Qt::Key_Return;
        QTest::newRow("keypad enter") << Qt::Key_Enter;
    }

    void spaceAndEnterPressTheFocusedButton()
    {
        QFETCH(Qt::Key, key);
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("BTNBomb"));

        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(play.palette->BTNBomb->Down());
        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!play.palette->BTNBomb->Down());

        // The copy button, pressed by the key, takes a fresh copy.
        Surfaces::setScreenReader(flatScreen(qRgb(1, 2, 3)));
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("BTNLoad"));
        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(play.picture().image().pixel(0, 0), qRgb(1, 2, 3));
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
    }

    // Busy refuses the copy to a key as to a click, and lets the tools be
    // chosen by either.
    void busyRefusesTheCopyToTheKeysAsToTheMouse()
    {
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        QCOMPARE(focusedName(), QStringLiteral("BTNLoad"));
        Surfaces::setScreenReader(flatScreen(qRgb(1, 2, 3)));
        Busy = true;

        press(Qt::Key_Space);
        press(Qt::Key_Return);
        QCOMPARE(play.picture().image().pixel(0, 0), Pixels::White);

        press(Qt::Key_5);
        QVERIFY(play.palette->BTNHammer->Down());
    }

    // While a mouse button is held the pointer belongs to its press, and no
    // click can reach the palette: nor can a key.
    void keysDoNothingWhileAMouseButtonIsHeld()
    {
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        press(Qt::Key_1);
        QVERIFY(play.palette->BTNPEN->Down());
        QTest::mousePress(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(QGuiApplication::mouseButtons(), Qt::LeftButton);

        press(Qt::Key_2);
        // The focus may move; no button is pressed.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), QStringLiteral("BtnGun"));
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusedName(), QStringLiteral("BTNPEN"));
        press(Qt::Key_Menu);
        QCOMPARE(openMenu(), QString());
        QVERIFY(play.palette->BTNPEN->Down());
        QVERIFY(!play.palette->BTNBomb->Down());
        QVERIFY(!play.palette->BtnGun->Down());
        QTest::mouseMove(FrmDeskTop->ImageDeskTop, QPoint(60, 40));
        QTest::mouseRelease(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(60, 40));
        QCOMPARE(play.picture().image().pixel(50, 40), Pixels::Red);

        press(Qt::Key_2);
        QVERIFY(play.palette->BTNBomb->Down());
    }

    void menuKeysOpenTheFocusedToolsMenu_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("menu");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("Shift+F10 on the crayon") << 2 << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                 << "PopmenuPen";
        QTest::newRow("menu key on the crayon") << 2 << Qt::Key_Menu << none << "PopmenuPen";
        QTest::newRow("menu key on the poison") << 4 << Qt::Key_Menu << none << "PopMenuPoison";
        QTest::newRow("Shift+F10 on the poison") << 4 << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                                 << "PopMenuPoison";
        QTest::newRow("F10 alone on the crayon") << 2 << Qt::Key_F10 << none << "";
        QTest::newRow("menu key on the bomb") << 3 << Qt::Key_Menu << none << "";
        QTest::newRow("menu key on the copy") << 0 << Qt::Key_Menu << none << "";
    }

    void menuKeysOpenTheFocusedToolsMenu()
    {
        QFETCH(int, tabs);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, menu);
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        press(Qt::Key_5);
        for (int i = 0; i < tabs; ++i)
            press(Qt::Key_Tab);
        QWidget* const button = focused();

        press(key, modifiers);

        QCOMPARE(openMenu(), menu);
        if (!menu.isEmpty()) {
            // Under the button, where the keyboard's menus open.
            QCOMPARE(QApplication::activePopupWidget()->pos(), button->mapToGlobal(QPoint(0, button->height())));
        }
        QVERIFY(play.palette->BTNHammer->Down());
    }

    // A menu asked for by the system for the keyboard (Windows turns the
    // menu keys into that) opens once; one for the mouse is the right
    // click's, which opens on the release.
    void contextMenuRequestsOpenTheMenuForTheKeyboardOnly()
    {
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        TSpeedButton* crayon = play.palette->BTNPEN;

        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(3, 3), crayon->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(crayon, &byMouse);
        QCOMPARE(openMenu(), QString());

        QContextMenuEvent byKeyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), crayon->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(crayon, &byKeyboard);
        QCOMPARE(openMenu(), QStringLiteral("PopmenuPen"));
        QSignalSpy shown(play.palette->PopmenuPen, &QMenu::aboutToShow);
        QApplication::sendEvent(crayon, &byKeyboard);
        QCOMPARE(shown.count(), 0);
    }

    // The frame shows where the focus is once the keyboard moves it, and
    // goes with any press of the mouse; a click never takes the focus.
    void focusFrameShowsOnlyWhileTheKeyboardIsUsed_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("200 %") << 2.0;
    }

    void focusFrameShowsOnlyWhileTheKeyboardIsUsed()
    {
        QFETCH(qreal, ratio);
        PlayFixture play;
        QTRY_COMPARE(QApplication::activeWindow(), play.palette.get());
        TSpeedButton* copy = play.palette->BTNLoad;
        QVERIFY(copy->hasFocus());
        QVERIFY(!showsFocusFrame(copy, ratio));

        press(Qt::Key_3);
        QVERIFY(!showsFocusFrame(copy, ratio));

        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        TSpeedButton* crayon = play.palette->BTNPEN;
        QVERIFY(crayon->hasFocus());
        QVERIFY(showsFocusFrame(crayon, ratio));
        QVERIFY(!showsFocusFrame(play.palette->BTNBomb, ratio));
        press(Qt::Key_Space);
        QVERIFY(crayon->Down());
        QVERIFY(showsFocusFrame(crayon, ratio));

        QTest::mouseClick(play.palette->BTNKnife, Qt::LeftButton);
        QVERIFY(play.palette->BTNKnife->Down());
        QVERIFY(crayon->hasFocus());
        QVERIFY(!showsFocusFrame(crayon, ratio));
        QVERIFY(!showsFocusFrame(play.palette->BTNKnife, ratio));

        press(Qt::Key_Tab);
        QVERIFY(showsFocusFrame(play.palette->BTNBomb, ratio));
        // With no tool down a click on the surface only moves the press point.
        press(Qt::Key_4);
        QTest::mouseClick(FrmDeskTop->ImageDeskTop, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(FrmDeskTop->LastX, 30);
        QVERIFY(play.palette->BTNBomb->hasFocus());
        QVERIFY(!showsFocusFrame(play.palette->BTNBomb, ratio));
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
