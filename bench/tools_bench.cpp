// What the tools cost a user on a real (headless) X desktop, against floors
// measured in the same run:
//
//   crayon   a drag of 400 segments, drawn and shown move by move, against
//            the same segments drawn on a bare QImage
//   gas      a whole gas run shown in the window, against the same strokes
//            drawn on a bare QImage with one painter
//   bomb     one explosion tick (restore, AND, repaint of its rectangle), and
//            the real spacing of the frames
//   gun      the real rate of fire during a long drag
#include "AfterACopy.h"
#include "Measure.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"
#include "platform/Random.h"
#include "platform/TSpeedButton.h"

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



QPoint zigzag(int i)
{
    return QPoint(100 + (i * 37) % 3000, 100 + (i * 53) % 1800);
}

void crayon(TMenuForm& palette)
{
    QTest::mouseClick(palette.BTNPEN, Qt::LeftButton);
    // Moves come a display frame apart, as a hand gives them, so that each
    // one is drawn and shown; only the work for the moves is timed.
    constexpr int Segments = 120;
    FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, zigzag(0).x(), zigzag(0).y());
    QElapsedTimer timer;
    qint64 shownNs = 0;
    for (int i = 1; i <= Segments; ++i) {
        QThread::msleep(17);
        timer.start();
        FrmDeskTop->ImageDeskTopMouseMove(Qt::LeftButton, zigzag(i).x(), zigzag(i).y());
        QCoreApplication::processEvents();
        shownNs += timer.nsecsElapsed();
    }
    const double shown = shownNs / 1e6;

    const QImage& picture = FrmDeskTop->ImageDeskTop->canvas().image();
    // Filled first, so that the floor does not pay for the pages' first touch.
    QImage bare(picture.size(), QImage::Format_RGB32);
    bare.fill(Qt::white);
    timer.restart();
    {
        QPainter painter(&bare);
        painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int i = 1; i <= Segments; ++i)
            painter.drawLine(zigzag(i - 1), zigzag(i));
    }
    const double drawn = timer.nsecsElapsed() / 1e6;
    auto reds = [](const QImage& image) {
        qint64 count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 0, 0);
        return count;
    };
    if (reds(picture) != reds(bare)) {
        std::fprintf(stderr, "tools_bench: the crayon and the floor drew different lines\n");
        std::exit(1);
    }
    std::printf("crayon drag, %d moves a frame apart: %.2f ms drawn and shown, %.2f ms drawn bare, ratio %.2f\n",
        Segments, shown, drawn, shown / drawn);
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
