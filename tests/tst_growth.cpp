#include "PlayFixture.h"

#include "platform/TSpeedButton.h"

#include <QFile>
#include <QTest>

#include <cstdio>

// A long session on a real X desktop: many tool switches and desktop copies
// must not make the program grow. The sanitizers' builds keep freed memory
// aside on purpose, so there only LeakSanitizer judges, at the end.
namespace {

constexpr int ToolSwitches = 10000;
constexpr int Copies = 100;
// What the allocator may keep of its own accord: well under one picture.
constexpr long AllowedGrowthKb = 4 * 1024;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

constexpr bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

} // namespace

class TestGrowth : public QObject {
    Q_OBJECT

private slots:
    void toolSwitchesAndCopiesKeepTheProgramFlat()
    {
        PlayFixture play;
        // The real screen from here on, read as the program reads it; only
        // the wait goes.
        TFrmDeskTop::setScreenReader(readScreen);
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        TSpeedButton* const tools[] = { play.palette->BTNPEN, play.palette->BTNBomb, play.palette->Btnpoison,
            play.palette->BTNKnife, play.palette->BTNHammer, play.palette->BtnGun };
        // One round of everything first, so that what is made once is made.
        for (TSpeedButton* tool : tools)
            QTest::mouseClick(tool, Qt::LeftButton);
        play.palette->BTNLoadClick();
        QCoreApplication::processEvents();
        const long start = residentKb();
        QVERIFY(start > 0);

        for (int i = 0; i < ToolSwitches; ++i) {
            QTest::mouseClick(tools[i % 6], Qt::LeftButton);
            if (i % 100 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QVERIFY(tools[(ToolSwitches - 1) % 6]->Down());
        const long afterSwitches = residentKb();
        for (int i = 0; i < Copies; ++i)
            play.palette->BTNLoadClick();
        QCoreApplication::processEvents();
        const long afterCopies = residentKb();

        std::printf("resident after the first copy %ld kB; after %d tool switches %+ld kB; after %d more copies %+ld kB\n",
            start, ToolSwitches, afterSwitches - start, Copies, afterCopies - start);
        QVERIFY(FrmDeskTop);
        if (sanitized())
            return;
        QVERIFY2(afterSwitches - start <= AllowedGrowthKb, "tool switches made the program grow");
        QVERIFY2(afterCopies - start <= AllowedGrowthKb, "copies made the program grow");
    }
};

QTEST_MAIN(TestGrowth)
#include "tst_growth.moc"
