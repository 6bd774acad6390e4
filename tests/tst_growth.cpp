#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "bench/Resident.h"

#include "components/TSpeedButton.h"
#include "platform/PictureMemory.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// A long session on a real X desktop: many tool switches and desktop copies
// must not make the program grow. The sanitizers' builds keep freed memory
// aside on purpose, so there only LeakSanitizer judges, at the end.
namespace {

constexpr int ToolSwitches = 10000;
constexpr int Copies = 100;
// The copies whose readings are compared at either end.
constexpr int Compared = 20;
// What the allocator may keep of its own accord: well under one picture.
constexpr long AllowedGrowthKb = 1024;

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
    // Pictures kept out of the heap as the program keeps them, first thing;
    // the sanitizers' allocator has no such setting.
    void initTestCase()
    {
        const bool taken = keepPicturesOutOfTheHeap();
        QVERIFY(taken || sanitized());
    }

    // glibc would keep a freed screen-sized block in its heap once it had
    // given one back, and a picture made again from there stays when freed.
    void freedPicturesGoBackToTheSystem()
    {
        if (sanitized())
            QSKIP("the sanitizers keep freed memory aside on purpose");
        const long before = Resident::kilobytes();
        for (int i = 0; i < 3; ++i)
            QImage(3840, 2160, QImage::Format_RGB32).fill(Qt::white);
        const long growth = Resident::kilobytes() - before;
        std::printf("resident after three 4K pictures made and freed: %+ld kB\n", growth);
        QVERIFY2(growth <= AllowedGrowthKb, "a freed picture stayed in the program");
    }

    void toolSwitchesAndCopiesKeepTheProgramFlat()
    {
        PlayFixture play;
        // The real screen from here on, read as the program reads it; only
        // the wait goes.
        Surfaces::setScreenReader(readScreen);
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        std::vector<TSpeedButton*> tools;
        for (const ToolButton& tool : ToolButtons)
            tools.push_back(play.palette.get()->*tool.button);
        // One round of everything first, so that what is made once is made.
        for (TSpeedButton* tool : tools)
            QTest::mouseClick(tool, Qt::LeftButton);
        play.palette->BTNLoadClick();
        // Until the window system has had the picture shown once.
        QTest::qWait(500);
        const long start = Resident::kilobytes();
        QVERIFY(start > 0);

        for (int i = 0; i < ToolSwitches; ++i) {
            QTest::mouseClick(tools[i % 6], Qt::LeftButton);
            if (i % 100 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QVERIFY(tools[(ToolSwitches - 1) % 6]->Down());
        const long afterSwitches = Resident::kilobytes();
        // Each copy briefly holds a screen picture or two that go back to
        // the system afterwards, so single readings differ by whole
        // pictures: the lowest and the highest reading of the first copies
        // are set against those of the last ones.
        std::vector<long> readings;
        for (int i = 0; i < Copies; ++i) {
            play.palette->BTNLoadClick();
            QCoreApplication::processEvents();
            readings.push_back(Resident::kilobytes());
        }
        QVERIFY(FrmDeskTop);
        const auto first = std::minmax_element(readings.begin(), readings.begin() + Compared);
        const auto last = std::minmax_element(readings.end() - Compared, readings.end());
        const long lowestGrowth = *last.first - *first.first;
        const long highestGrowth = *last.second - *first.second;

        std::printf("resident after the first copy %ld kB; after %d tool switches %+ld kB; over %d more copies "
                    "lowest %+ld kB, highest %+ld kB\n",
            start, ToolSwitches, afterSwitches - start, Copies, lowestGrowth, highestGrowth);
        if (sanitized())
            return;
        QVERIFY2(afterSwitches - start <= AllowedGrowthKb, "tool switches made the program grow");
        QVERIFY2(lowestGrowth <= AllowedGrowthKb && highestGrowth <= AllowedGrowthKb, "copies made the program grow");
    }
};

QTEST_MAIN(TestGrowth)
#include "tst_growth.moc"
