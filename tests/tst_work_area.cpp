/*
 * Checks the arithmetic that turns panel reservations, or a desktop's list of work areas, into the
 * part of one monitor left free for windows. Each test method runs once per row of the table its
 * _data partner fills, and compares one call of freeArea or ownWorkArea with a rectangle worked
 * out by hand. The inputs are plain numbers, so the results do not depend on the monitors of the
 * machine running the tests.
 */
#include "platform/linux/Struts.h"

#include <QTest>

#include <cstdint>
#include <limits>

// The macro specialises a Qt template, so it stays at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(std::vector<Strut>)
Q_DECLARE_METATYPE(std::vector<QRect>)

namespace {

// One more than this wraps to 0 in 32 bits, and 3200 minus it wraps to 3201.
constexpr uint32_t Most = std::numeric_limits<uint32_t>::max();

// A panel's reservation along one edge: its depth from the root window's
// edge and its stretch along that edge.
Strut left(uint32_t depth, uint32_t from, uint32_t to) { return { { depth, 0, 0, 0, from, to, 0, 0, 0, 0, 0, 0 } }; }
// The four depths come first, in the order left, right, top, bottom; the from and to of edge n
// follow at 4 + 2n. Right is edge 1, so its pair fills places 6 and 7.
Strut right(uint32_t depth, uint32_t from, uint32_t to) { return { { 0, depth, 0, 0, 0, 0, from, to, 0, 0, 0, 0 } }; }
Strut top(uint32_t depth, uint32_t from, uint32_t to) { return { { 0, 0, depth, 0, 0, 0, 0, 0, from, to, 0, 0 } }; }
Strut bottom(uint32_t depth, uint32_t from, uint32_t to) { return { { 0, 0, 0, depth, 0, 0, 0, 0, 0, 0, from, to } }; }

} // namespace

// Two monitors side by side on a root window of 3200 × 1080: a 1920 × 1080
// one on the left, a 1280 × 1024 one on the right.
class TestWorkArea : public QObject {
    Q_OBJECT

private slots:
    void panelsReachOnlyTheirOwnMonitor_data()
    {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<std::vector<Strut>>("struts");
        QTest::addColumn<QRect>("free");
        const QRect leftMonitor(0, 0, 1920, 1080);
        const QRect rightMonitor(1920, 0, 1280, 1024);
        QTest::newRow("no panel") << leftMonitor << std::vector<Strut> {} << leftMonitor;
        // Both ends of a stretch are inclusive: 0 to 1919 spans exactly this monitor's 1920
        // columns.
        QTest::newRow("top panel over the left one") << leftMonitor << std::vector { top(30, 0, 1919) } << QRect(0, 30, 1920, 1050);
        QTest::newRow("top panel over the right one, seen from the left one")
            << leftMonitor << std::vector { top(30, 1920, 3199) } << leftMonitor;
        QTest::newRow("top panel over the right one") << rightMonitor << std::vector { top(30, 1920, 3199) }
                                                      << QRect(1920, 30, 1280, 994);
        // The panel begins at y = 1080 - 40 = 1040, below this monitor's last row, 1023, although
        // its stretch runs under it.
        QTest::newRow("bottom panel of the taller left one misses the right one")
            << rightMonitor << std::vector { bottom(40, 0, 3199) } << rightMonitor;
        QTest::newRow("bottom panel over the left one") << leftMonitor << std::vector { bottom(40, 0, 3199) }
                                                        << QRect(0, 0, 1920, 1040);
        QTest::newRow("right panel on the right one") << rightMonitor << std::vector { right(50, 0, 1023) }
                                                      << QRect(1920, 0, 1230, 1024);
        // The depth reaches 50 pixels into the right monitor (1970 - 1920) and crosses the whole
        // left one, which must still come out untouched.
        QTest::newRow("left panel on the right one, measured from the root's edge")
            << leftMonitor << std::vector { left(1970, 0, 1023) } << leftMonitor;
        // The right panel begins at x = 3200 - 1290 = 1910, ten pixels inside this monitor, so the
        // width left is 1910 - 60 = 1850.
        QTest::newRow("panels on every edge")
            << leftMonitor << std::vector { top(30, 0, 1919), bottom(40, 0, 1919), left(60, 0, 1079), right(1290, 0, 1079) }
            << QRect(60, 30, 1850, 1010);
        QTest::newRow("numbers that would wrap") << leftMonitor
                                                 << std::vector { left(Most, 0, Most), right(Most, 0, Most), top(Most, Most, 0),
                                                        bottom(Most, 0, Most) }
                                                 << leftMonitor;
        // The left strut frees x from 1000 on, the right one only x below 3200 - 2300 = 900. QRect
        // compares by its coordinates, so the result must be exactly QRect(), not just some empty
        // rectangle.
        QTest::newRow("struts that cross leave nothing")
            << leftMonitor << std::vector { left(1000, 0, 1079), right(2300, 0, 1079) } << QRect();
    }

    void panelsReachOnlyTheirOwnMonitor()
    {
        QFETCH(QRect, monitor);
        QFETCH(std::vector<Strut>, struts);
        QFETCH(QRect, free);
        // The root's size is needed because right and bottom depths count from its far edges, not
        // from the monitor's.
        QCOMPARE(freeArea(monitor, struts, QSize(3200, 1080)), free);
    }

    // GNOME's own top bar is no window with a strut; it gives each monitor
    // its work area instead, in any order.
    void aDesktopsWorkAreaOfEachMonitor_data()
    {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<std::vector<QRect>>("areas");
        QTest::addColumn<QRect>("free");
        const QRect leftMonitor(0, 0, 1920, 1080);
        const QRect rightMonitor(1920, 0, 1280, 1024);
        const std::vector<QRect> bar { QRect(0, 32, 1920, 1048), QRect(1920, 0, 1280, 1024) };
        QTest::newRow("the bar's monitor") << leftMonitor << bar << QRect(0, 32, 1920, 1048);
        QTest::newRow("the other") << rightMonitor << bar << rightMonitor;
        QTest::newRow("listed the other way round") << leftMonitor << std::vector { bar[1], bar[0] } << bar[0];
        // The area spans x 1900 to 3299 and y 0 to 1079, overhanging the monitor on the left,
        // right and bottom.
        QTest::newRow("an area larger than its monitor is cut to it")
            << rightMonitor << std::vector { QRect(1900, 0, 1400, 1080) } << rightMonitor;
        // The area ends at x = 1919, one column short of this monitor: touching is not
        // overlapping.
        QTest::newRow("none on the monitor") << rightMonitor << std::vector { bar[0] } << QRect();
    }

    void aDesktopsWorkAreaOfEachMonitor()
    {
        QFETCH(QRect, monitor);
        QFETCH(std::vector<QRect>, areas);
        QFETCH(QRect, free);
        QCOMPARE(ownWorkArea(monitor, areas), free);
    }
};

QTEST_MAIN(TestWorkArea)
#include "tst_work_area.moc"
