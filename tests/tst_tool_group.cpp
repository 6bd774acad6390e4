/*
 * Drives the tool buttons of the palette with mouse clicks and key presses and checks what follows
 * on the desktop surface. Each data row is a list of steps written as short strings, which one
 * loop turns into Qt events. Afterwards three results are compared: which buttons are down, which
 * tool's cursor the surface shows, and which clicked signals arrived in what order. They are kept
 * apart because they can differ: a tool clicked twice is up again while its cursor stays.
 */
#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "assets/Pictures.h"
#include "components/TSpeedButton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// The tool whose cursor the surface shows, or "arrow".
QString shownCursor()
{
    const QCursor shown = FrmDeskTop->cursor();
    for (const ToolButton& candidate : ToolButtons)
        if (sameCursor(shown, *Pictures::loadCursor(QLatin1String(candidate.cursor))))
            return QLatin1String(candidate.tool);
    // No row expects "other", so a cursor that is neither a tool's nor the arrow fails the
    // comparison instead of passing for the arrow.
    return shown.shape() == Qt::ArrowCursor ? QStringLiteral("arrow") : QStringLiteral("other");
}

} // namespace

// Each test function builds its own PlayFixture, and QTest calls clickSequences once per row, so a
// button left down in one row does not alter the next.
class TestToolGroup : public QObject {
    Q_OBJECT

private slots:
    void clickSequences_data()
    {
        // A step is a bare tool name for a left click, "right:" with a tool name, or "key:",
        // "pad:", "shift:", "ctrl:" or "alt:" with a digit. An empty `down` means that no button
        // is down.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QStringList>("handlersRun");
        QTest::newRow("nothing clicked") << QStringList() << "" << "arrow" << QStringList();
        QTest::newRow("one tool") << QStringList { "hammer" } << "hammer" << "hammer" << QStringList { "hammer" };
        QTest::newRow("bomb then knife") << QStringList { "bomb", "knife" } << "knife" << "knife"
                                         << QStringList { "bomb", "knife" };
        // The second click lifts the button but still emits clicked, hence two entries for one
        // tool.
        QTest::newRow("knife twice leaves none down but its cursor")
            << QStringList { "knife", "knife" } << "" << "knife" << QStringList { "knife", "knife" };
        QTest::newRow("released, then another") << QStringList { "gun", "gun", "gas" } << "gas" << "gas"
                                                << QStringList { "gun", "gun", "gas" };
        QTest::newRow("right click changes nothing") << QStringList { "crayon", "right:bomb", "right:crayon" } << "crayon"
                                                     << "crayon" << QStringList { "crayon" };
        QTest::newRow("every tool in turn") << QStringList { "crayon", "bomb", "gas", "knife", "hammer", "gun" }
                                            << "gun" << "gun"
                                            << QStringList { "crayon", "bomb", "gas", "knife", "hammer", "gun" };
        // The keys 1 to 6 click the tools in the panel's order.
        QTest::newRow("the keys in turn") << QStringList { "key:1", "key:2", "key:3", "key:4", "key:5", "key:6" }
                                          << "gun" << "gun"
                                          << QStringList { "crayon", "bomb", "gas", "knife", "hammer", "gun" };
        QTest::newRow("the same key again puts it up") << QStringList { "key:4", "key:4" } << "" << "knife"
                                                       << QStringList { "knife", "knife" };
        QTest::newRow("a key puts up what a click put down") << QStringList { "bomb", "key:2" } << "" << "bomb"
                                                             << QStringList { "bomb", "bomb" };
        QTest::newRow("keypad and shifted digits") << QStringList { "pad:5", "shift:3" } << "gas" << "gas"
                                                   << QStringList { "hammer", "gas" };
        QTest::newRow("no other key chooses")
            << QStringList { "key:0", "key:7", "ctrl:1", "alt:2", "right:crayon" } << "" << "arrow" << QStringList();
    }

    void clickSequences()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, down);
        QFETCH(QString, cursor);
        QFETCH(QStringList, handlersRun);
        PlayFixture play;
        QStringList handled;
        for (const ToolButton& each : ToolButtons) {
            // The name is copied into the lambda, while `handled` is held by reference and so has
            // to exist for as long as clicks can arrive.
            QObject::connect(play.palette.get()->*each.button, &QToolButton::clicked, play.palette.get(),
                [&handled, name = QLatin1String(each.tool)] { handled << name; });
        }

        for (const QString& click : clicks) {
            // Without a colon both sections give the whole string: "bomb" yields kind "bomb" and
            // what "bomb", which falls through to a left click. "right:bomb" yields "right" and
            // "bomb".
            const QString kind = click.section(':', 0, 0);
            const QString what = click.section(':', -1);
            if (kind == "key" || kind == "pad" || kind == "shift" || kind == "ctrl" || kind == "alt") {
                const Qt::KeyboardModifiers modifiers = kind == "pad" ? Qt::KeypadModifier
                    : kind == "shift"                                 ? Qt::ShiftModifier
                    : kind == "ctrl"                                  ? Qt::ControlModifier
                    : kind == "alt"                                   ? Qt::AltModifier
                                                                      : Qt::NoModifier;
                // Where the keyboard's keys go: the palette is active after
                // the copy, its copy button has the focus.
                QWidget* focused = QApplication::focusWidget();
                QVERIFY(focused && focused->window() == play.palette.get());
                // Qt's digit keys are consecutive, so "key:4" gives Key_0 + 4, which is Key_4.
                // "shift:3" sends Key_3 with the Shift modifier, not the character printed above
                // the digit.
                QTest::keyClick(focused, Qt::Key(Qt::Key_0 + what.toInt()), modifiers);
                continue;
            }
            const bool right = kind == "right";
            TSpeedButton* button = buttonOf(*play.palette, what);
            QTest::mouseClick(button, right ? Qt::RightButton : Qt::LeftButton);
            // Closes a menu the right click may have opened, so that it is not still the active
            // popup at the next step. This relies on the menu not blocking, since mouseClick must
            // return first.
            if (right)
                if (QWidget* menu = QApplication::activePopupWidget())
                    menu->close();
        }

        // Collects every button that is down, not just the first: two at once would join to
        // something like "bomb knife" and match no row.
        QStringList downButtons;
        for (const ToolButton& each : ToolButtons)
            if ((play.palette.get()->*each.button)->Down())
                downButtons << QLatin1String(each.tool);
        QCOMPARE(downButtons.join(' '), down);
        QCOMPARE(shownCursor(), cursor);
        QCOMPARE(handled, handlersRun);
    }

    void pictureKeepsNoCursorOfItsOwn()
    {
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNBomb, Qt::LeftButton);
        // Qt sets this attribute on a widget given a cursor of its own; without it the widget
        // shows its parent's. A cursor set on the picture would hide later changes to the one on
        // FrmDeskTop.
        QVERIFY(!FrmDeskTop->ImageDeskTop->testAttribute(Qt::WA_SetCursor));
        QVERIFY(sameCursor(FrmDeskTop->ImageDeskTop->cursor(), FrmDeskTop->cursor()));
    }

    void cursorThatDoesNotLoadLeavesTheArrow()
    {
        PlayFixture play;
        // Choosing the bomb first takes the surface off the arrow, so the arrow found at the end
        // must come from the failed load.
        QTest::mouseClick(play.palette->BTNBomb, Qt::LeftButton);
        FrmDeskTop->SelectToolCursor(QStringLiteral("SWORD"));
        QCOMPARE(shownCursor(), QStringLiteral("arrow"));
    }
};

// Widgets, focus and popups need the QApplication this macro creates; the guiless variant would
// not do.
QTEST_MAIN(TestToolGroup)
#include "tst_tool_group.moc"
