// The crayon as the hand feels it: from a real pointer motion through the X
// server to the changed pixel readable from the server, on the real surface
// after a copy, against a minimal scribble widget (ScribblePeer.h) drawing
// the same drag. The motions come a display frame apart, each once the one
// before is on the screen. Run on a headless desktop (tests/x-session.sh).
#include "AfterACopy.h"
#include "Measure.h"
#include "PointerProbe.h"
#include "ScribblePeer.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"
#include "platform/PictureMemory.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

using namespace Measure;

namespace {

constexpr int Rounds = 3;
constexpr int Moves = 120;
constexpr auto FrameApart = 17ms;

// A zigzag over the picture, clear of the palette in the corner; each round
// goes on where the last one ended, so no segment is drawn twice.
QPoint zigzag(const QRect& area, int k)
{
    return area.topLeft() + QPoint(400 + (k * 37) % (area.width() - 500), 300 + (k * 53) % (area.height() - 400));
}

// One drag with the left button held over whatever window is on top there,
// driven from a thread of its own while this one runs the event loop.
std::vector<double> drag(const QRect& area, int round)
{
    std::vector<double> latencies;
    bool opened = false;
    QEventLoop loop;
    std::thread hand([&] {
        PointerProbe probe;
        opened = probe.isOpen();
        if (opened) {
            probe.press(zigzag(area, round * Moves));
            std::this_thread::sleep_for(100ms);
            for (int i = 1; i <= Moves; ++i) {
                const auto sent = std::chrono::steady_clock::now();
                latencies.push_back(probe.moveUntilShown(zigzag(area, round * Moves + i), qRgb(255, 0, 0)));
                std::this_thread::sleep_until(sent + FrameApart);
            }
            probe.release();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    hand.join();
    if (!opened) {
        std::fprintf(stderr, "latency_bench: the display could not be opened\n");
        std::exit(1);
    }
    for (double latency : latencies) {
        if (latency < 0) {
            std::fprintf(stderr, "latency_bench: a motion never showed on the screen\n");
            std::exit(1);
        }
    }
    return latencies;
}

void append(std::vector<double>& all, const std::vector<double>& more)
{
    all.insert(all.end(), more.begin(), more.end());
}

} // namespace

int main(int argc, char* argv[])
{
    // The pictures' memory as the program has it.
    keepPicturesOutOfTheHeap();
    QApplication application(argc, argv);
    TMenuForm palette;
    showAfterACopy(palette);
    QTest::mouseClick(palette.BTNPEN, Qt::LeftButton);
    const QRect area(FrmDeskTop->ImageDeskTop->mapToGlobal(QPoint(0, 0)), FrmDeskTop->ImageDeskTop->size());
    // Out of the crayon's way.
    palette.move(area.topLeft());
    QTest::qWait(300);
    if (palette.frameGeometry().intersects(QRect(zigzag(area, 0), area.bottomRight() - QPoint(100, 100)))) {
        std::fprintf(stderr, "latency_bench: the palette lies where the crayon draws\n");
        return 1;
    }
    // The peer over the same part of the screen; each is on top while it
    // draws, and they take turns.
    ScribblePeer peer(area);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < Rounds; ++round) {
        peer.hide();
        palette.BTNLoadClick();
        waitUntilShown(FrmDeskTop);
        QTest::qWait(300);
        append(ours, drag(area, round));
        peer.show();
        waitUntilShown(&peer);
        QTest::qWait(300);
        append(theirs, drag(area, round));
    }
    const double ratio = median(ours) / median(theirs);
    const double tailRatio = percentile(ours, 0.9) / percentile(theirs, 0.9);
    std::printf("crayon at %dx%d, from a pointer motion to its pixel on the screen, %d moves a frame apart: median "
                "%.2f ms (90th percentile %.2f ms); a scribble widget: median %.2f ms (%.2f ms); ratio %.2f "
                "(90th percentile %.2f; goal: each at most 1.1: %s)\n",
        area.width(), area.height(), Rounds * Moves, median(ours), percentile(ours, 0.9), median(theirs),
        percentile(theirs, 0.9), ratio, tailRatio, ratio <= 1.1 && tailRatio <= 1.1 ? "met" : "not met");
    return 0;
}
