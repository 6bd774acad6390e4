// What the desktop copy costs a user, measured against floors taken in the
// same run on the same screen, with one monitor or several:
//
//   copy_bench time [GOAL]  the copy of every monitor beyond its fixed
//                           settling wait (hide, read, convert, show and
//                           paint), against a minimal read of the whole
//                           screen: `xwd -root` on X11, GDI's on Windows;
//                           met where it takes at most GOAL times as long;
//                           and of it, the program's read of the screen
//                           alone and laying what it read into the pictures
//   copy_bench memory       resident size after one copy, after three more,
//                           and after 100 more again
//   copy_bench minimal      resident size of a bare window on each monitor
//                           showing a picture of its work area, read from
//                           the same screen
#include "AfterACopy.h"
#include "Resident.h"
#include "ScreenCopyFloor.h"
#include "components/Canvas.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"
#include "platform/PictureMemory.h"
#include "platform/Screen.h"
#include "platform/WorkArea.h"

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
#include <memory>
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

// A bare window over each monitor's work area, showing the screen under it.
class PictureWindows {
public:
    PictureWindows()
    {
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect area = workArea(*screen);
            auto& window = m_windows.emplace_back(std::make_unique<PictureWindow>(grab(*screen, area)));
            window->setScreen(screen);
            window->setGeometry(area);
            m_areas.push_back({ screen, area });
        }
    }

    void show()
    {
        for (const auto& window : m_windows)
            window->show();
        for (const auto& window : m_windows)
            waitUntilShown(window.get());
    }

    // The whole of a copy done the plainest way Qt offers, for comparison:
    // the windows hidden, the screen under each read with Qt's grab, and
    // the windows shown again with the pictures and painted.
    double copyMilliseconds()
    {
        QElapsedTimer timer;
        timer.start();
        for (const auto& window : m_windows)
            window->hide();
        for (std::size_t i = 0; i < m_windows.size(); ++i)
            m_windows[i]->setPicture(grab(*m_areas[i].screen, m_areas[i].area));
        for (const auto& window : m_windows) {
            window->show();
            window->repaint();
        }
        return timer.nsecsElapsed() / 1e6;
    }

private:
    // `area` in the desktop's logical pixels; Qt's grab takes it from the
    // monitor's corner.
    static QImage grab(QScreen& screen, const QRect& area)
    {
        const QPoint offset = area.topLeft() - screen.geometry().topLeft();
        return screen.grabWindow(0, offset.x(), offset.y(), area.width(), area.height()).toImage();
    }

    std::vector<std::unique_ptr<PictureWindow>> m_windows;
    std::vector<ScreenPart> m_areas;
};

// The surfaces' picture sizes in device pixels, with the scale where it is
// not 1: "3840x2130 + 3840x2160@2".
QByteArray pictureSizes(const std::vector<TFrmDeskTop*>& surfaces)
{
    QByteArrayList sizes;
    for (TFrmDeskTop* surface : surfaces) {
        const QSize size = surface->picture().image().size();
        const qreal ratio = surface->picture().devicePixelRatio();
        sizes.push_back(QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height())
            + (ratio == 1 ? QByteArray() : '@' + QByteArray::number(ratio)));
    }
    return sizes.join(" + ");
}

// The copy of every monitor against `xwd -root` of the whole screen; met
// where it takes at most `goal` times as long, when one is given.
int measureTime(double goal)
{
    TMenuForm palette;
    showAfterACopy(palette);
    const std::vector<TFrmDeskTop*>& surfaces = palette.surfaces().all();

    PictureWindows plain;
    plain.show();

    std::vector<double> copy;
    std::vector<double> floor;
    std::vector<double> plainCopy;
    std::vector<double> read;
    std::vector<double> laid;
    std::vector<ScreenPart> parts;
    std::vector<std::unique_ptr<Canvas>> pictures;
    for (TFrmDeskTop* surface : surfaces) {
        parts.push_back({ surface->monitor(), surface->pictureArea() });
        pictures.push_back(std::make_unique<Canvas>(surface->picture().size(), surface->picture().devicePixelRatio()));
    }
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        palette.BTNLoadClick();
        for (TFrmDeskTop* surface : surfaces)
            surface->repaint();
        copy.push_back(timer.nsecsElapsed() / 1e6);
        QTest::qWait(50);
        floor.push_back(ScreenCopyFloor::milliseconds());
        // On the same screen as the floor.
        timer.restart();
        const std::vector<ScreenRead> screens = readScreen(parts);
        read.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const QRect whole(QPoint(0, 0), pictures[i]->size());
            pictures[i]->CopyRect(whole, screens[i].image, whole);
        }
        laid.push_back(timer.nsecsElapsed() / 1e6);
        plainCopy.push_back(plain.copyMilliseconds());
        QTest::qWait(50);
    }
    const double ratio = median(copy) / median(floor);
    const QByteArray verdict = goal > 0
        ? QByteArray(" (goal: at most ") + QByteArray::number(goal, 'f', 2) + ": " + (ratio <= goal ? "met" : "not met") + ')'
        : QByteArray();
    std::printf("copy %s: %.1f ms, %s: %.1f ms, ratio %.2f%s; a bare window on each monitor hidden, the screen under "
                "it read with Qt's grab and the window shown with it: %.1f ms, ratio %.2f; of the copy, the screen read "
                "alone: %.1f ms, laid into the pictures: %.1f ms\n",
        pictureSizes(surfaces).constData(), median(copy), ScreenCopyFloor::Name, median(floor), ratio,
        verdict.constData(), median(plainCopy), median(copy) / median(plainCopy), median(read), median(laid));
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
    PictureWindows windows;
    windows.show();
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
        return measureTime(argc > 2 ? QByteArray(argv[2]).toDouble() : 0);
    if (mode == QLatin1String("memory"))
        return measureMemory();
    if (mode == QLatin1String("minimal"))
        return measureMinimal();
    std::fprintf(stderr, "usage: copy_bench time [GOAL] | memory | minimal\n");
    return 2;
}
