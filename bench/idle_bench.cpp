// What the program costs while the user does nothing: after a desktop copy
// and a shot, once the sound has rested, the processor time it uses over a
// minute and how often each of its threads wakes. Run under
// tests/pulse-session.sh, so that the sound output is a real one.
//
//   idle_bench [SECONDS]
#include "AfterACopy.h"
#include "Measure.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"
#include "platform/PictureMemory.h"
#include "sound/Sound.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Measure;

namespace {

// Processor time of all the process's threads in milliseconds, to the
// nanosecond; /proc/self/stat counts only whole clock ticks.
double processorMs()
{
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            ns += schedstat.readAll().split(' ').first().toDouble();
    }
    return ns / 1e6;
}

// How many times each thread has been switched to, by name and id.
std::map<QByteArray, long> switchesByThread()
{
    std::map<QByteArray, long> switches;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QByteArray name;
        long count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (line.startsWith("Name:"))
                name = value;
            else if (line.contains("ctxt_switches:"))
                count += value.toLong();
        }
        switches[name + " (" + task.toLatin1() + ")"] = count;
    }
    return switches;
}

} // namespace

int main(int argc, char* argv[])
{
    // The pictures' memory as the program has it.
    keepPicturesOutOfTheHeap();
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    if (qEnvironmentVariableIsSet("GUSHARIN_TEST_NO_PULSE"))
        std::fprintf(stderr, "idle_bench: measured without sound: %s\n",
            qPrintable(qEnvironmentVariable("GUSHARIN_TEST_NO_PULSE")));
    SoundPlayer player({ QCoreApplication::applicationDirPath() + QStringLiteral("/../sounds") });
    replaceProgramSounds(&player);

    TMenuForm palette;
    showAfterACopy(palette);
    QTest::mouseClick(palette.BtnGun, Qt::LeftButton);
    FrmDeskTop->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 300, 300);
    FrmDeskTop->ImageDeskTopMouseUp(Qt::LeftButton, {}, 300, 300);
    // Until the shot has been shown and heard and the sound has rested.
    QElapsedTimer waited;
    waited.start();
    while (!player.isResting() && waited.elapsed() < 10000)
        QTest::qWait(100);
    QTest::qWait(1000);

    const double cpuBefore = processorMs();
    const std::map<QByteArray, long> before = switchesByThread();
    // The event loop as the program runs it; QTest's waits would wake it
    // every 10 ms.
    QEventLoop idle;
    QTimer::singleShot(std::chrono::seconds(seconds), Qt::PreciseTimer, &idle, &QEventLoop::quit);
    idle.exec();
    const double cpu = processorMs() - cpuBefore;
    const std::map<QByteArray, long> after = switchesByThread();

    long wakes = 0;
    QByteArray woken;
    for (const auto& [thread, count] : after) {
        const auto was = before.find(thread);
        const long more = count - (was == before.end() ? 0 : was->second);
        if (more > 0)
            woken += " " + thread + ": " + QByteArray::number(more) + ";";
        wakes += more;
    }
    // The wait itself ends with one wake of the main thread.
    std::printf("idle for %d s after a copy and a shot: %.1f ms of processor time (goal: at most 10 ms: %s); "
                "%.2f wake-ups a second (goal: none while idle: %s);%s\n",
        seconds, cpu, cpu <= 10 ? "met" : "not met", double(wakes - 1) / seconds, wakes <= 1 ? "met" : "not met",
        woken.constData());
    replaceProgramSounds(nullptr);
    return 0;
}
