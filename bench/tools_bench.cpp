// What the tools cost a user on a real (headless) X desktop, against floors
// measured in the same run:
//
//   crayon   a drag of 120 segments, drawn and shown move by move, against
//            the same drag in a minimal scribble widget (ScribblePeer.h)
//   gas      a whole gas run shown in the window, against the same strokes
//            drawn on a bare QImage with one painter
//   bomb     one explosion tick (restore, AND, repaint of its rectangle), and
//            the real spacing of the frames
//   gun      the real rate of fire during a long drag
#include "AfterACopy.h"
#include "Measure.h"
#include "ScribblePeer.h"
#include "components/Random.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"
#include "platform/PictureMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace std::chrono_literals;

using namespace Measure;

namespace {



constexpr int CrayonSegments = 120;

QPoint zigzag(int i)
{
    return QPoint(100 + (i * 37) % 3000, 100 + (i * 53) % 1800);
}

// One drag of `Segments` moves a display frame apart, as a hand gives them,
// so that each one is drawn and shown; only the work for the moves is timed.
template <typename Move>
double dragMilliseconds(Move move)
{
    QElapsedTimer timer;
    qint64 shownNs = 0;
    for (int i = 1; i <= CrayonSegments; ++i) {
        QThread::msleep(17);
        timer.start();
        move(i);
        QCoreApplication::processEvents();
        shownNs += timer.nsecsElapsed();
    }
    return shownNs / 1e6;
}

qint64 reds(const QImage& image)
{
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 0, 0);
    return count;
}

void crayon(TMenuForm& palette)
{
    QTest::mouseClick(palette.BTNPEN, Qt::LeftButton);
    // The peer over the same part of the screen, with a picture of the same
    // size; each is on top while it draws, and they take turns.
    ScribblePeer peer(QRect(FrmDeskTop->ImageDeskTop->mapToGlobal(QPoint(0, 0)), FrmDeskTop->ImageDeskTop->size()));
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < 3; ++round) {
        peer.hide();
        QTest::qWait(300);
        FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, zigzag(0).x(), zigzag(0).y());
        ours.push_back(dragMilliseconds(
            [](int i) { FrmDeskTop->ImageDeskTopMouseMove(Qt::LeftButton, zigzag(i).x(), zigzag(i).y()); }));
        FrmDeskTop->ImageDeskTopMouseUp(Qt::LeftButton, {}, zigzag(CrayonSegments).x(), zigzag(CrayonSegments).y());
        peer.show();
        waitUntilShown(&peer);
        QTest::qWait(300);
        theirs.push_back(dragMilliseconds([&peer](int i) { peer.drawSegment(zigzag(i - 1), zigzag(i)); }));
    }
    if (reds(FrmDeskTop->ImageDeskTop->canvas().image()) != reds(peer.picture())) {
        std::fprintf(stderr, "tools_bench: the crayon and the peer drew different lines\n");
        std::exit(1);
    }
    const double ratio = median(ours) / median(theirs);
    std::printf("crayon drag, %d moves a frame apart, drawn and shown: %.2f ms; a scribble widget: %.2f ms; ratio %.2f "
                "(goal: at most 1.1: %s)\n",
        CrayonSegments, median(ours), median(theirs), ratio, ratio <= 1.1 ? "met" : "not met");
}

void gas(TMenuForm& palette)
{
    QTest::mouseClick(palette.Btnpoison, Qt::LeftButton);
    const QSize size = FrmDeskTop->ImageDeskTop->size();
    Random::setSeed(12345);
    QElapsedTimer timer;
    timer.start();
    FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 10, 10);
    QCoreApplication::processEvents();
    const double shown = timer.nsecsElapsed() / 1e6;

    // The floor draws the same strokes at the same device pixel ratio.
    const qreal ratio = FrmDeskTop->picture().devicePixelRatio();
    QImage bare(QSizeF(QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    bare.setDevicePixelRatio(ratio);
    bare.fill(Qt::white);
    Random::setSeed(12345);
    timer.restart();
    {
        QPainter painter(&bare);
        painter.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int k = 0; k <= size.width() * 40; ++k) {
            const int x = NextRandom(size.width());
            const int y = NextRandom(size.height());
            painter.drawLine(x, y, x + 3, y + 3);
        }
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    }
    const double drawn = timer.nsecsElapsed() / 1e6;
    std::printf("gas run %dx%d at scale %g, %d strokes: %.0f ms shown, %.0f ms bare, ratio %.2f\n", size.width(),
        size.height(), ratio, size.width() * 40 + 1, shown, drawn, shown / drawn);
}

void bomb(TMenuForm& palette)
{
    QTest::mouseClick(palette.BTNBomb, Qt::LeftButton);
    std::vector<double> ticks;
    std::vector<double> spacing;
    for (int round = 0; round < 5; ++round) {
        FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 200 + round * 40, 300);
        FrmDeskTop->bomb.TimerBomb.stop();
        while (Busy) {
            QElapsedTimer timer;
            timer.start();
            FrmDeskTop->bomb.TimerBombTimer(FrmDeskTop->tools());
            QCoreApplication::processEvents();
            ticks.push_back(timer.nsecsElapsed() / 1e3);
        }
    }
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&FrmDeskTop->bomb.TimerBomb, &QTimer::timeout, [&] {
        if (last)
            spacing.push_back((clock.nsecsElapsed() - last) / 1e6);
        last = clock.nsecsElapsed();
    });
    clock.start();
    FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 600, 300);
    last = clock.nsecsElapsed();
    while (Busy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("explosion tick: median %.0f µs; frame spacing: %.1f to %.1f ms\n", median(ticks),
        *std::min_element(spacing.begin(), spacing.end()), *std::max_element(spacing.begin(), spacing.end()));
}

void gun(TMenuForm& palette)
{
    QTest::mouseClick(palette.BtnGun, Qt::LeftButton);
    int shots = 0;
    QObject::connect(&FrmDeskTop->gun.TimerGun, &QTimer::timeout, [&] { ++shots; });
    QElapsedTimer timer;
    timer.start();
    FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 100, 500);
    for (int i = 0; timer.elapsed() < 3000; ++i) {
        FrmDeskTop->ImageDeskTopMouseMove(Qt::LeftButton, 100 + i % 3000, 500 + (i % 7) * 10);
        QThread::usleep(500);
    }
    QCoreApplication::processEvents();
    std::printf("gun during a 3 s drag: %.1f shots per second\n", (shots + 1) / (timer.elapsed() / 1000.0));
}

} // namespace

int main(int argc, char* argv[])
{
    // The pictures' memory as the program has it.
    keepPicturesOutOfTheHeap();
    QApplication application(argc, argv);
    TMenuForm palette;
    showAfterACopy(palette);
    // The first whole picture is painted before anything is timed.
    QTest::qWait(500);
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (what == QLatin1String("crayon"))
        crayon(palette);
    else if (what == QLatin1String("gas"))
        gas(palette);
    else if (what == QLatin1String("bomb"))
        bomb(palette);
    else if (what == QLatin1String("gun"))
        gun(palette);
    else {
        std::fprintf(stderr, "usage: tools_bench crayon|gas|bomb|gun\n");
        return 2;
    }
    return 0;
}
