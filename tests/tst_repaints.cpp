#include "components/TImage.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <vector>

// How the picture control paces its repaints: what a tool touches is shown
// as soon as the step that touched it is over when the touches come no faster
// than the screen refreshes, and once a refresh when they come faster, always
// ending with the last touch; a step is never shown half done.
namespace {

// A picture control that keeps what it was asked to paint, and the colour
// that the picture had at `watched` whenever a repaint covered it.
class WatchedImage : public TImage {
public:
    std::vector<QRegion> painted;
    QPoint watched { -1, -1 };
    std::vector<QRgb> seenAtWatched;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted.push_back(event->region());
        if (event->region().contains(watched))
            seenAtWatched.push_back(canvas().image().pixel(watched) & RGB_MASK);
        TImage::paintEvent(event);
    }
};

// Runs events for `ns` nanoseconds, to the microsecond.
void runEventsFor(qint64 ns)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < ns)
        QCoreApplication::processEvents();
}

// The n-th small square touched, a different one each time.
QRect square(int n)
{
    return QRect((n * 7) % 300, (n * 11) % 200, 4, 4);
}

} // namespace

class TestRepaints : public QObject {
    Q_OBJECT

private:
    // A shown picture, painted whole once, nothing painted since.
    void show(WatchedImage& image)
    {
        image.resize(320, 240);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        image.canvas().Brush.Style = BrushStyle::Solid;
        runEventsFor(100'000'000);
        image.painted.clear();
    }

    qint64 refreshNs(const WatchedImage& image) { return qRound64(1e9 / image.screen()->refreshRate()); }

private slots:
    // A pointer as fast as the screen, whose moves fall anywhere between two
    // refreshes: each one is shown by the next pass of the event loop after
    // the move, before the next move, unless a repaint
    // before it was slow. After a repaint the next waits sixteen times as
    // long as that one took, and on a loaded machine any repaint can be held
    // up. Each call in which the picture painted is timed whole, so the wait
    // allowed here is never shorter than the one the picture keeps.
    void touchesARefreshApartAreShownAtOnce()
    {
        WatchedImage image;
        show(image);
        QElapsedTimer clock;
        clock.start();
        qint64 mayWaitUntilNs = 0;
        const auto timed = [&](const auto& call) {
            const std::size_t before = image.painted.size();
            const qint64 startNs = clock.nsecsElapsed();
            call();
            if (image.painted.size() != before)
                mayWaitUntilNs = std::max(mayWaitUntilNs, startNs + 16 * (clock.nsecsElapsed() - startNs));
        };
        const qint64 spacing = refreshNs(image) + 150'000;
        constexpr int Touches = 30;
        QStringList waited;
        int excused = 0;
        for (int n = 0; n < Touches; ++n) {
            const qint64 untilNs = clock.nsecsElapsed() + spacing;
            while (clock.nsecsElapsed() < untilNs)
                timed([] { QCoreApplication::processEvents(); });
            const std::size_t before = image.painted.size();
            const bool mayWait = clock.nsecsElapsed() < mayWaitUntilNs;
            timed([&] {
                image.canvas().FillRect(square(n));
                QCoreApplication::processEvents();
            });
            if (image.painted.size() == before + 1 && image.painted.back().contains(square(n)))
                continue;
            if (mayWait)
                ++excused;
            else
                waited << QString::number(n);
        }
        if (excused > 0)
            qInfo("%d touches waited after a slow repaint", excused);
        QVERIFY2(waited.isEmpty(), qPrintable(QStringLiteral("touches that waited: ") + waited.join(", ")));
    }

    // A step that touches the same pixels twice, as an explosion's tick
    // restores the background and then lays the next frame over it: the
    // screen shows what the step left, never what lay between. Each step
    // comes when a repaint is due, after a rest or a refresh apart, and
    // each is shown.
    void aStepIsNeverShownHalfDone_data()
    {
        QTest::addColumn<double>("refreshesApart");
        QTest::newRow("steps after a rest") << 6.0;
        QTest::newRow("steps a refresh apart") << 1.1;
    }

    void aStepIsNeverShownHalfDone()
    {
        QFETCH(double, refreshesApart);
        WatchedImage image;
        show(image);
        const QRect area(100, 100, 32, 32);
        image.watched = area.center();
        constexpr int Steps = 12;
        for (int n = 0; n < Steps; ++n) {
            const QColor frame = n % 2 ? Qt::red : Qt::blue;
            runEventsFor(qRound64(refreshNs(image) * refreshesApart));
            image.canvas().Brush.Color = clWhite;
            image.canvas().FillRect(area);
            image.canvas().Brush.Color = fromQColor(frame);
            image.canvas().FillRect(area);
            QTRY_VERIFY(!image.seenAtWatched.empty() && image.seenAtWatched.back() == (frame.rgb() & RGB_MASK));
        }
        const auto white = std::count(image.seenAtWatched.begin(), image.seenAtWatched.end(), qRgb(255, 255, 255) & RGB_MASK);
        QVERIFY2(white == 0, qPrintable(QStringLiteral("the background alone was shown %1 times in %2 steps").arg(white).arg(Steps)));
    }

    void fasterTouchesAreShownOnceARefresh_data()
    {
        QTest::addColumn<double>("refreshesApart");
        QTest::newRow("ten touches a refresh") << 0.1;
        QTest::newRow("two touches a refresh") << 0.5;
        QTest::newRow("touches all but a refresh apart") << 0.9;
    }

    void fasterTouchesAreShownOnceARefresh()
    {
        QFETCH(double, refreshesApart);
        WatchedImage image;
        show(image);
        constexpr int Refreshes = 20;
        const qint64 spacing = qRound64(refreshNs(image) * refreshesApart);
        const int touches = int(Refreshes / refreshesApart);
        QElapsedTimer touching;
        touching.start();
        for (int n = 0; n < touches; ++n) {
            image.canvas().FillRect(square(n));
            runEventsFor(spacing);
        }
        const double refreshes = double(touching.nsecsElapsed()) / refreshNs(image);
        const std::size_t duringTouches = image.painted.size();

        // The first touch and one refresh's credit, then one a refresh;
        // and the picture kept moving meanwhile, not only at the end.
        const QString counted = QStringLiteral("%1 repaints in %2 refreshes").arg(duringTouches).arg(refreshes);
        QVERIFY2(duringTouches <= refreshes + 2, qPrintable(counted));
        QVERIFY2(duringTouches >= refreshes / 4, qPrintable(counted));
        // The last touch shown, by one more repaint at the most.
        QTRY_VERIFY(image.painted.back().contains(square(touches - 1)));
        QVERIFY(image.painted.size() <= duringTouches + 1);
    }
};

QTEST_MAIN(TestRepaints)
#include "tst_repaints.moc"
