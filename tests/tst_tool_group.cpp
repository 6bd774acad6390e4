#include "PlayFixture.h"

#include "assets/Pictures.h"
#include "platform/TSpeedButton.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Tool {
    const char* name;
    TSpeedButton* TMenuForm::*button;
    const char* cursor;
};

const Tool Tools[] = {
    { "pen", &TMenuForm::BTNPEN, "PENCIL" },
    { "bomb", &TMenuForm::BTNBomb, "BOMB" },
    { "poison", &TMenuForm::Btnpoison, "POISON" },
    { "knife", &TMenuForm::BTNKnife, "KNIFE" },
    { "hammer", &TMenuForm::BTNHammer, "HAMMER" },
    { "gun", &TMenuForm::BtnGun, "GUN" },
};

const Tool& tool(const QString& name)
{
    for (const Tool& candidate : Tools)
        if (name == QLatin1String(candidate.name))
            return candidate;
    qFatal("no tool %s", qPrintable(name));
}

bool sameCursor(const QCursor& a, const QCursor& b)
{
    return a.shape() == b.shape() && a.hotSpot() == b.hotSpot()
        && a.bitmap().toImage() == b.bitmap().toImage() && a.mask().toImage() == b.mask().toImage();
}

// The tool whose cursor the surface shows, or "arrow".
QString shownCursor()
{
    const QCursor shown = FrmDeskTop->cursor();
    for (const Tool& candidate : Tools)
        if (sameCursor(shown, *Pictures::loadCursor(QLatin1String(candidate.cursor))))
            return QLatin1String(candidate.name);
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
        QTest::newRow("released, then another") << QStringList { "gun", "gun", "poison" } << "poison" << "poison"
                                                << QStringList { "gun", "gun", "poison" };
        QTest::newRow("right click changes nothing") << QStringList { "pen", "right:bomb", "right:pen" } << "pen"
                                                     << "pen" << QStringList { "pen" };
        QTest::newRow("every tool in turn") << QStringList { "pen", "bomb", "poison", "knife", "hammer", "gun" }
                                            << "gun" << "gun"
                                            << QStringList { "pen", "bomb", "poison", "knife", "hammer", "gun" };
    }

    void clickSequences()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, down);
        QFETCH(QString, cursor);
        QFETCH(QStringList, handlersRun);
        PlayFixture play;
        QStringList handled;
        for (const Tool& each : Tools) {
            QObject::connect(play.palette.get()->*each.button, &QToolButton::clicked, play.palette.get(),
                [&handled, name = QLatin1String(each.name)] { handled << name; });
        }

        for (const QString& click : clicks) {
            const bool right = click.startsWith("right:");
            TSpeedButton* button = play.palette.get()->*tool(right ? click.mid(6) : click).button;
            QTest::mouseClick(button, right ? Qt::RightButton : Qt::LeftButton);
        }

        QStringList downButtons;
        for (const Tool& each : Tools)
            if ((play.palette.get()->*each.button)->Down())
                downButtons << QLatin1String(each.name);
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
