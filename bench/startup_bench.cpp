// Start-up: from starting the program to its palette being on the screen,
// against a minimal Qt program showing one small window, both started the
// same way and seen the same way, through the window manager's client list.
//
//   startup_bench PROGRAM    prints the medians and the ratios
//   startup_bench --window   the minimal program itself
//   startup_bench --label    the same window showing one Japanese word in the
//                            palette's font, which needs the fonts looked up
//                            as the palette's texts do
#include "Measure.h"

#include "platform/UiFont.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <vector>

// Last: Xlib's macros would clash with the Qt headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int Rounds = 11;
const char* const MinimalTitle = "minimal";
const char* const LabelTitle = "minimal with a label";
const char* const PaletteTitle = "ぐしゃりん！Ver1.21";

// A window's property as raw bytes, empty when it has none.
QByteArray property(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType;
    int format;
    unsigned long count;
    unsigned long remaining;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType, &format,
            &count, &remaining, &data)
            != Success
        || !data)
        return {};
    // Xlib hands 32-bit items over as longs.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count * itemSize));
    XFree(data);
    return bytes;
}

std::vector<Window> clients(Display* display)
{
    const QByteArray list = property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    const auto* ids = reinterpret_cast<const Window*>(list.constData());
    return std::vector<Window>(ids, ids + list.size() / sizeof(Window));
}

bool shows(Display* display, Window window, const QByteArray& title)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    return property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False)) == title;
}

// Milliseconds from starting `program` to a window titled `title` on the screen.
double timeToWindow(Display* display, const QString& program, const QStringList& arguments, const QByteArray& title)
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows may go while they are asked about
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double shownAfter = -1;
    while (shownAfter < 0 && clock.elapsed() < 20000) {
        for (Window window : clients(display)) {
            if (shows(display, window, title)) {
                shownAfter = clock.nsecsElapsed() / 1e6;
                break;
            }
        }
        QThread::usleep(500);
    }
    process.kill();
    process.waitForFinished();
    if (shownAfter < 0) {
        std::fprintf(stderr, "startup_bench: %s never showed its window\n", qPrintable(program));
        std::exit(1);
    }
    // Until the window manager has forgotten it, the next round could see it.
    while (true) {
        bool gone = true;
        for (Window window : clients(display))
            gone = gone && !shows(display, window, title);
        if (gone)
            break;
        QThread::msleep(5);
    }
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
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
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
        floor.push_back(timeToWindow(display, self, { QStringLiteral("--window") }, MinimalTitle));
        labelled.push_back(timeToWindow(display, self, { QStringLiteral("--label") }, LabelTitle));
        ours.push_back(timeToWindow(display, program, {}, PaletteTitle));
    }
    XCloseDisplay(display);
    const double ourMedian = Measure::median(ours);
    const double floorMedian = Measure::median(floor);
    const double labelMedian = Measure::median(labelled);
    const double ratio = ourMedian / floorMedian;
    std::printf("start-up to the palette shown: %.0f ms; a minimal Qt window: %.0f ms; ratio %.2f (goal: at most 1.3: %s); "
                "the same window with one Japanese word: %.0f ms, ratio %.2f\n",
        ourMedian, floorMedian, ratio, ratio <= 1.3 ? "met" : "not met", labelMedian, ourMedian / labelMedian);
    return 0;
}
