// Start-up: from starting the program to its palette being on the screen,
// against a minimal Qt program showing one small window, both started the
// same way and seen the same way, as the window system shows them: through
// the window manager's client list on X11.
//
//   startup_bench PROGRAM    prints the medians and the ratios
//   startup_bench --window   the minimal program itself
//   startup_bench --label    the same window showing one Japanese word in the
//                            palette's font, which needs the fonts looked up
//                            as the palette's texts do
#include "Measure.h"
#include "ShownWindow.h"

#include "platform/UiFont.h"
#include "tests/PaletteCaptions.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 11;
const char* const MinimalTitle = "minimal";
const char* const LabelTitle = "minimal with a label";

// Milliseconds from starting `program` to a window titled `title` on the screen.
double timeToWindow(ShownWindows& windows, const QString& program, const QStringList& arguments, const QByteArray& title)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double shownAfter = -1;
    while (shownAfter < 0 && clock.elapsed() < 20000) {
        if (windows.shows(title))
            shownAfter = clock.nsecsElapsed() / 1e6;
        QThread::usleep(500);
    }
    process.kill();
    process.waitForFinished();
    if (shownAfter < 0) {
        std::fprintf(stderr, "startup_bench: %s never showed its window\n", qPrintable(program));
        std::exit(1);
    }
    // Until the window manager has forgotten it, the next round could see it.
    while (windows.shows(title))
        QThread::msleep(5);
    return shownAfter;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--window" || QByteArray(argv[1]) == "--label")) {
        const bool labelled = QByteArray(argv[1]) == "--label";
        QApplication application(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(labelled ? LabelTitle : MinimalTitle));
        window.resize(172, 63);
        if (labelled) {
            auto* label = new QLabel(QStringLiteral("こぴー"), &window);
            label->setFont(uiFont());
        }
        window.show();
        return application.exec();
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM\n");
        return 2;
    }
    ShownWindows windows;
    if (!windows.isOpen()) {
        std::fprintf(stderr, "startup_bench: no display\n");
        return 1;
    }
    const QString self = QString::fromLocal8Bit(argv[0]);
    const QString program = QString::fromLocal8Bit(argv[1]);
    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> labelled;
    // Taking turns, so that whatever else the machine does falls on each.
    for (int round = 0; round < Rounds; ++round) {
        floor.push_back(timeToWindow(windows, self, { QStringLiteral("--window") }, MinimalTitle));
        labelled.push_back(timeToWindow(windows, self, { QStringLiteral("--label") }, LabelTitle));
        ours.push_back(timeToWindow(windows, program, {}, PaletteCaptions::First.toUtf8()));
    }
    const double ourMedian = Measure::median(ours);
    const double floorMedian = Measure::median(floor);
    const double labelMedian = Measure::median(labelled);
    const double ratio = ourMedian / floorMedian;
    std::printf("start-up to the palette shown: %.0f ms; a minimal Qt window: %.0f ms; ratio %.2f (goal: at most 1.3: %s); "
                "the same window with one Japanese word: %.0f ms, ratio %.2f\n",
        ourMedian, floorMedian, ratio, ratio <= 1.3 ? "met" : "not met", labelMedian, ourMedian / labelMedian);
    return 0;
}
