// What the desktop copy costs a user, measured against floors taken in the
// same run on the same screen:
//
//   copy_bench time     the copy beyond its fixed settling wait (hide, read,
//                       convert, show and paint), against a minimal read of
//                       the screen: `xwd -root` on X11, GDI's on Windows;
//                       and of it, the program's read of the screen alone
//                       and laying what it read into a picture
//   copy_bench memory   resident size after one copy, after three more, and
//                       after 100 more again
//   copy_bench minimal  resident size of a bare window showing a picture of
//                       the same size, read from the same screen
#include "AfterACopy.h"
#include "Resident.h"
#include "ScreenCopyFloor.h"
#include "components/Canvas.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"
#include "platform/PictureMemory.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace std::chrono_literals;

using namespace Measure;

namespace {

constexpr int Rounds = 15;

// A bare frameless window showing a picture.
class PictureWindow : public QWidget {
public:
    explicit PictureWindow(QImage picture)
        : m_picture(std::move(picture))
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }

    void setPicture(QImage picture) { m_picture = std::move(picture); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

QImage grabWorkArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// The whole of a copy done the plainest way Qt offers, for comparison: a
// bare window over the work area hidden, the screen under it read with Qt's
// grab, and the window shown again with the picture and painted.
double plainCopyMilliseconds(PictureWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    window.hide();
    window.setPicture(grabWorkArea());
    window.show();
    window.repaint();
    return timer.nsecsElapsed() / 1e6;
}

int measureTime()
{
    TMenuForm palette;
    showAfterACopy(palette);

    PictureWindow plain(grabWorkArea());
    plain.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    plain.show();
    waitUntilShown(&plain);

    std::vector<double> copy;
    std::vector<double> floor;
    std::vector<double> plainCopy;
    std::vector<double> read;
    std::vector<double> laid;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect whole(QPoint(0, 0), area.size());
    Canvas picture(area.size(), FrmDeskTop->devicePixelRatioF());
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        palette.BTNLoadClick();
        FrmDeskTop->repaint();
        copy.push_back(timer.nsecsElapsed() / 1e6);
        QTest::qWait(50);
        floor.push_back(ScreenCopyFloor::milliseconds());
        // On the same screen as the floor.
        timer.restart();
        const ScreenRead screen = readScreen({ { QGuiApplication::primaryScreen(), area } }).front();
        read.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        picture.CopyRect(whole, screen.image, whole);
        laid.push_back(timer.nsecsElapsed() / 1e6);
        plainCopy.push_back(plainCopyMilliseconds(plain));
        QTest::qWait(50);
    }
    const QSize size = FrmDeskTop->ImageDeskTop->canvas().size();
    std::printf("copy %dx%d: %.1f ms, %s: %.1f ms, ratio %.2f; a bare window hidden, the screen read with Qt's grab "
                "and the window shown with it: %.1f ms, ratio %.2f; of the copy, the screen read alone: %.1f ms, "
                "laid into a picture: %.1f ms\n",
        size.width(), size.height(), median(copy), ScreenCopyFloor::Name, median(floor), median(copy) / median(floor),
        median(plainCopy), median(copy) / median(plainCopy), median(read), median(laid));
    return 0;
}

void copies(TMenuForm& palette, int count)
{
    for (int copy = 0; copy < count; ++copy) {
        palette.BTNLoadClick();
        QCoreApplication::processEvents();
    }
    QTest::qWait(500);
}

int measureMemory()
{
    Surfaces::setSettleTime(0ms);
    TMenuForm palette;
    palette.show();
    palette.BTNLoadClick();
    waitUntilShown(FrmDeskTop);
    QTest::qWait(500);
    const long first = Resident::kilobytes();
    // What is made once, on the first copies after the first, is made
    // before the long run is measured.
    copies(palette, 3);
    const long settled = Resident::kilobytes();
    copies(palette, 100);
    std::printf("%ld %ld %ld\n", first, settled, Resident::kilobytes());
    return 0;
}

int measureMinimal()
{
    PictureWindow window(grabWorkArea());
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    waitUntilShown(&window);
    QTest::qWait(500);
    std::printf("%ld\n", Resident::kilobytes());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The pictures' memory as the program has it.
    keepPicturesOutOfTheHeap();
    QApplication application(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == QLatin1String("time"))
        return measureTime();
    if (mode == QLatin1String("memory"))
        return measureMemory();
    if (mode == QLatin1String("minimal"))
        return measureMinimal();
    std::fprintf(stderr, "usage: copy_bench time|memory|minimal\n");
    return 2;
}
