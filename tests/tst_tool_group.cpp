#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "assets/Pictures.h"
#include "components/TSpeedButton.h"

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
    return shown.shape() == Qt::ArrowCursor ? QStringLiteral("arrow") : QStringLiteral("other");
}

} // namespace

class TestToolGroup : public QObject {
    Q_OBJECT

private slots:
    void clickSequences_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QStringList>("handlersRun");
        QTest::newRow("nothing clicked") << QStringList() << "" << "arrow" << QStringList();
        QTest::newRow("one tool") << QStringList { "hammer" } << "hammer" << "hammer" << QStringList { "hammer" };
        QTest::newRow("bomb then knife") << QStringList { "bomb", "knife" } << "knife" << "knife"
                                         << QStringList { "bomb", "knife" };
        QTest::newRow("knife twice leaves none down but its cursor")
            << QStringList { "knife", "knife" } << "" << "knife" << QStringList { "knife", "knife" };
        QTest::newRow("released, then another") << QStringList { "gun", "gun", "gas" } << "gas" << "gas"
                                                << QStringList { "gun", "gun", "gas" };
        QTest::newRow("right click changes nothing") << QStringList { "crayon", "right:bomb", "right:crayon" } << "crayon"
                                                     << "crayon" << QStringList { "crayon" };
        QTest::newRow("every tool in turn") << QStringList { "crayon", "bomb", "gas", "knife", "hammer", "gun" }
                                            << "gun" << "gun"
                                            << QStringList { "crayon", "bomb", "gas", "knife", "hammer", "gun" };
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
            QObject::connect(play.palette.get()->*each.button, &QToolButton::clicked, play.palette.get(),
                [&handled, name = QLatin1String(each.tool)] { handled << name; });
        }

        for (const QString& click : clicks) {
            const bool right = click.startsWith("right:");
            TSpeedButton* button = buttonOf(*play.palette, right ? click.mid(6) : click);
            QTest::mouseClick(button, right ? Qt::RightButton : Qt::LeftButton);
        }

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
        QVERIFY(!FrmDeskTop->ImageDeskTop->testAttribute(Qt::WA_SetCursor));
        QVERIFY(sameCursor(FrmDeskTop->ImageDeskTop->cursor(), FrmDeskTop->cursor()));
    }

    void cursorThatDoesNotLoadLeavesTheArrow()
    {
        PlayFixture play;
        QTest::mouseClick(play.palette->BTNBomb, Qt::LeftButton);
        FrmDeskTop->SelectToolCursor(QStringLiteral("SWORD"));
        QCOMPARE(shownCursor(), QStringLiteral("arrow"));
    }
};

QTEST_MAIN(TestToolGroup)
#include "tst_tool_group.moc"
