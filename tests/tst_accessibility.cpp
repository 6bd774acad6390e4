/*
 * Asks Qt for the accessible interfaces of the palette, its buttons and the surface, and compares
 * their names, descriptions, roles, states and actions with what is on the screen. Tests that need
 * a copied desktop start from a PlayFixture; two build a bare TMenuForm, to look at the palette
 * before the first copy. Actions also go through the interface, and their effect is read back from
 * the buttons, the cursor, the popup and the picture. FrmDeskTop and Busy are global, so the tests
 * share them.
 */
#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "assets/Pictures.h"
#include "components/TSpeedButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QTest>

using namespace std::chrono_literals;

// What assistive technology reads of the palette and the surface, through
// Qt's accessibility, which AT-SPI and UI Automation are told from.
namespace {

// Qt keeps the interface in its cache and owns it, so no caller deletes it. It is null when Qt has
// none for the object, which the data-driven test checks before reading further.
QAccessibleInterface* interfaceOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QStringList actionsOf(QObject* object)
{
    // A widget may have an interface without an action interface; that counts as having no
    // actions.
    QAccessibleActionInterface* actions = interfaceOf(object)->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

void doAction(QObject* object, const QString& action)
{
    interfaceOf(object)->actionInterface()->doAction(action);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void buttonsAreNamedByTheirHints_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("toggles");
        QTest::addColumn<bool>("hasMenu");
        QTest::newRow("BTNLoad") << "BTNLoad" << "ですくとっぷこぴー" << false << false;
        QTest::newRow("BTNEND") << "BTNEND" << "おわり" << false << false;
        QTest::newRow("BTNPEN") << "BTNPEN" << "くれよん（みぎぼたんあり）" << true << true;
        QTest::newRow("BTNBomb") << "BTNBomb" << "ばくだん" << true << false;
        QTest::newRow("Btnpoison") << "Btnpoison" << "どくがす(みぎぼたんあり)" << true << true;
        QTest::newRow("BTNKnife") << "BTNKnife" << "ないふ" << true << false;
        QTest::newRow("BTNHammer") << "BTNHammer" << "はんまー" << true << false;
        QTest::newRow("BtnGun") << "BtnGun" << "ましんがん" << true << false;
    }

    void buttonsAreNamedByTheirHints()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(bool, toggles);
        QFETCH(bool, hasMenu);
        PlayFixture play;
        auto* found = play.palette->findChild<TSpeedButton*>(button);
        QVERIFY(found);
        QAccessibleInterface* accessible = interfaceOf(found);
        QVERIFY(accessible);

        QCOMPARE(accessible->text(QAccessible::Name), name);
        // Not said a second time as its description.
        QCOMPARE(accessible->text(QAccessible::Description), QString());
        QCOMPARE(accessible->role(), QAccessible::Button);
        const QAccessible::State state = accessible->state();
        // The state's fields are single bits of a wider integer, so they are cast before QCOMPARE,
        // which wants both sides of one type.
        QCOMPARE(bool(state.checkable), toggles);
        QVERIFY(!state.checked);
        QVERIFY(!state.pressed);
        QVERIFY(state.focusable);
        QCOMPARE(bool(state.hasPopup), hasMenu);
        // The button's main action comes first and the menu second: BTNPEN is expected to begin
        // with toggle and show menu, BTNLoad with press alone.
        QStringList actions { toggles ? QAccessibleActionInterface::toggleAction()
                                      : QAccessibleActionInterface::pressAction() };
        if (hasMenu)
            actions << QAccessibleActionInterface::showMenuAction();
        // Compares the leading names alone, so that actions Qt adds after them, such as setting
        // the focus, do not matter.
        QCOMPARE(actionsOf(found).mid(0, actions.size()), actions);
        QCOMPARE(accessible->parent()->object(), found->parentWidget());
    }

    void paletteIsAWindowNamedByItsCaption()
    {
        Surfaces::setSettleTime(0ms);
        Surfaces::setScreenReader(flatScreen(Pixels::White));
        TMenuForm palette;
        palette.show();
        QAccessibleInterface* accessible = interfaceOf(&palette);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("ぐしゃりん！Ver1.21"));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("ですくとっぷこぴーぼたんをおしてください"));
        // The tools stay hidden until a copy exists, and a screen reader is told so.
        QVERIFY(interfaceOf(palette.BTNBomb)->state().invisible);

        palette.BTNLoadClick();

        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("めにゅー (あそべます)"));
        // The description asked for a copy; once that is made it must be empty, not left over.
        QCOMPARE(accessible->text(QAccessible::Description), QString());
        QVERIFY(!interfaceOf(palette.BTNBomb)->state().invisible);
        QAccessibleInterface* application = accessible->parent();
        QVERIFY(application && application->role() == QAccessible::Application);
    }

    void surfaceIsNamedAsTheCopyOfTheDesktop()
    {
        PlayFixture play;
        QAccessibleInterface* accessible = interfaceOf(FrmDeskTop);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("ですくとっぷのこぴー"));
        QCOMPARE(accessible->text(QAccessible::Description),
            QStringLiteral("こぴーした ですくとっぷの えです。ほんものの ですくとっぷは こわれません"));
    }

    // The tool that is down is checked and pressed, the rest not. (That each
    // change is told as it happens is read through AT-SPI: Qt tells changes
    // only where a platform of its own listens.)
    void toolButtonsTellTheirPressedState()
    {
        PlayFixture play;
        // The bomb goes down first so that the knife has a tool to raise; the loop then expects
        // the knife alone to be down.
        QTest::mouseClick(play.palette->BTNBomb, Qt::LeftButton);
        QTest::mouseClick(play.palette->BTNKnife, Qt::LeftButton);

        for (const ToolButton& tool : ToolButtons) {
            const QAccessible::State state = interfaceOf(play.palette.get()->*tool.button)->state();
            const bool down = QLatin1String(tool.tool) == QLatin1String("knife");
            QCOMPARE(bool(state.checked), down);
            QCOMPARE(bool(state.pressed), down);
        }
    }

    // An assistive technology's action does what a click does, and only
    // where a click could.
    void actionsDoWhatAClickDoes()
    {
        PlayFixture play;
        doAction(play.palette->BTNHammer, QAccessibleActionInterface::toggleAction());
        QVERIFY(play.palette->BTNHammer->Down());
        QVERIFY(sameCursor(FrmDeskTop->cursor(), *Pictures::loadCursor(QStringLiteral("HAMMER"))));
        doAction(play.palette->BTNHammer, QAccessibleActionInterface::toggleAction());
        QVERIFY(!play.palette->BTNHammer->Down());

        doAction(play.palette->Btnpoison, QAccessibleActionInterface::showMenuAction());
        QWidget* popup = QApplication::activePopupWidget();
        QCOMPARE(popup ? popup->objectName() : QString(), QStringLiteral("PopMenuPoison"));
        // The popup is closed before the next action, and opening the menu must not have chosen
        // the tool.
        popup->close();
        QVERIFY(!play.palette->Btnpoison->Down());

        Surfaces::setScreenReader(flatScreen(qRgb(4, 5, 6)));
        // The screen already shows the new colour here, so a picture that is still white proves
        // that the press was refused for Busy, not that there was nothing new to copy.
        Busy = true;
        doAction(play.palette->BTNLoad, QAccessibleActionInterface::pressAction());
        QCOMPARE(play.picture().image().pixel(0, 0), Pixels::White);
        Busy = false;
        doAction(play.palette->BTNLoad, QAccessibleActionInterface::pressAction());
        QCOMPARE(play.picture().image().pixel(0, 0), qRgb(4, 5, 6));
    }

    void hiddenToolsTakeNoAction()
    {
        Surfaces::setSettleTime(0ms);
        TMenuForm palette;
        palette.show();
        // No copy has been made, so the crayon is hidden; neither action may put it down or open
        // its menu.
        doAction(palette.BTNPEN, QAccessibleActionInterface::toggleAction());
        doAction(palette.BTNPEN, QAccessibleActionInterface::showMenuAction());
        QVERIFY(!palette.BTNPEN->Down());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
