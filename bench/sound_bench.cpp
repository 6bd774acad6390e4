// How long after a tool asks for its sound the sound reaches the speakers,
// against the plainest way the system offers to play the same file,
// measured the same way in the same run (SoundProbe.h): on Linux the file
// written straight to the sound server by pacat, on Windows a minimal
// WASAPI player. Run under tests/pulse-session.sh, which provides the null
// sink "null" (under Wine too, which plays through it).
#include "Measure.h"
#include "SoundProbe.h"
#include "sound/Sound.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace Measure;

namespace {

// The time from `start` to the sound, over several rounds; `prepare` runs
// untimed before each.
double latency(const std::function<void()>& prepare, const std::function<void()>& start, int rounds)
{
    std::vector<double> delays;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        SoundProbe::Listener listener(clock);
        const double asked = clock.nsecsElapsed() / 1e6;
        start();
        const double heard = listener.waitForSound(3000);
        if (heard < 0) {
            std::fprintf(stderr, "sound_bench: nothing reached the sink\n");
            std::exit(1);
        }
        delays.push_back(heard - asked);
        QThread::msleep(400);
        QCoreApplication::processEvents();
    }
    return median(delays);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("GUSHARIN_TEST_NO_PULSE")) {
        std::fprintf(stderr, "sound_bench: %s\n", qPrintable(qEnvironmentVariable("GUSHARIN_TEST_NO_PULSE")));
        return 1;
    }
    // The sounds the build made: beside the benchmarks' folder, or on
    // Windows, where every program of the build lies in its top folder,
    // beside the benchmark itself. The shot is loud from its first sample,
    // so the time to the first loud sample is the player's alone; the bomb
    // begins with a quiet fizz.
    const QString shot = QStringLiteral("gun.wav");
    const QString programs = QCoreApplication::applicationDirPath();
    QString folder = programs + QStringLiteral("/../sounds");
    if (!QFileInfo::exists(folder + QStringLiteral("/") + shot))
        folder = programs + QStringLiteral("/sounds");
    SoundPlayer player({ folder });
    if (!player.isLoaded(shot)) {
        std::fprintf(stderr, "sound_bench: the player has no %s to play\n", qPrintable(shot));
        return 1;
    }

    const double ours = latency([&] { player.Stop(); }, [&] { player.PlayOnce(shot); }, 7);
    // The first sound after the player has let go of the device.
    const double rested = latency(
        [&] {
            while (!player.isResting())
                QThread::msleep(50);
        },
        [&] { player.PlayOnce(shot); }, 5);

    QFile file(folder + QStringLiteral("/") + shot);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sound_bench: %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return 1;
    }
    SoundProbe::PlainPlayer plain(file.readAll());
    const double server = latency([&] { plain.prepare(); }, [&] { plain.start(); }, 7);
    std::printf("sound: %.1f ms from the tool's call to the sink, %.1f ms after a rest; %s: %.1f ms; "
                "beyond it: %.1f ms (goal: at most +%d ms: %s)\n",
        ours, rested, SoundProbe::PlainPlayer::Name, server, ours - server, SoundProbe::PlainPlayer::AllowedBeyondMs,
        ours - server <= SoundProbe::PlainPlayer::AllowedBeyondMs ? "met" : "not met");
    return 0;
}
