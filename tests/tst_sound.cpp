#include "SaidLines.h"
#include "ServerStalls.h"
#include "SinkRecorder.h"
#include "SoundFileShapes.h"

#include "bench/Resident.h"
#include "sound/ConvertSamples.h"
#include "sound/Sound.h"
#include "sound/WaveFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>


// Runs with a private PulseAudio server whose output is a null sink (see
// pulse-session.sh), so that what is played can be recorded.
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);


// Loudness of 16-bit samples.
double rms(const QByteArray& raw)
{
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype count = raw.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / count) : 0;
}

QList<int> int16Values(const QByteArray& samples)
{
    QList<int> values;
    for (qsizetype at = 0; at + 1 < samples.size(); at += 2)
        values << *reinterpret_cast<const qint16*>(samples.constData() + at);
    return values;
}

// Recordings are looked at in 5-ms blocks, short enough to tell apart shots
// 20 ms apart.
constexpr qsizetype BlockBytes = RecordRate / 200 * 2;
constexpr double BlockMs = 1000.0 * (BlockBytes / 2) / RecordRate;
// Quieter than the loud part of any sound, far above rounding noise.
constexpr double Loud = 300;
// How far the loud part of a recording may be off from the time the sounds
// were played. A sound starts, and stops, where the server next reads the
// stream, which it does some milliseconds at a time; the test's own waits
// run late on a busy machine; the 5-ms blocks at either end add 10 ms.
constexpr double LoudnessToleranceMs = 90;

// What a recording sounds like.
struct Heard {
    double loudMs = 0;
    // Where a sound starts or starts again: loud blocks at least twice as
    // loud as both blocks before them, counted once where several follow.
    int onsets = 0;

    QString toString() const { return QStringLiteral("%1 ms loud, %2 onsets").arg(loudMs).arg(onsets); }
};

Heard listen(const QByteArray& samples)
{
    std::vector<double> blocks;
    for (qsizetype at = 0; at + BlockBytes <= samples.size(); at += BlockBytes)
        blocks.push_back(rms(samples.mid(at, BlockBytes)));
    const auto rising = [&blocks](size_t i) {
        const double before = std::max(i >= 1 ? blocks[i - 1] : 0.0, i >= 2 ? blocks[i - 2] : 0.0);
        return blocks[i] >= Loud && blocks[i] >= 2 * before;
    };
    Heard heard;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i] >= Loud)
            heard.loudMs += BlockMs;
        if (rising(i) && !(i >= 1 && rising(i - 1)))
            ++heard.onsets;
    }
    return heard;
}

// One of the program's sounds at the recording's rate.
QByteArray builtSamples(const QString& name)
{
    QFile file(Built + "/" + name);
    WaveSamples wave;
    if (!file.open(QIODevice::ReadOnly) || !readWave(file.readAll(), wave).isEmpty())
        return {};
    return convertSamples(wave, SampleFormat { RecordRate, 1 });
}

// How closely the recording, from each of its samples on, matches 10 ms of
// `sound` from `fromMs` on: near 1 where the sound was heard from there, far
// less where it was lost. Played at the sink's rate, the sound may have begun
// anywhere between two of the recording's samples, so it is compared both on
// its samples and halfway between them.
std::vector<double> startMatches(const QByteArray& recorded, const QByteArray& sound, int fromMs)
{
    const qsizetype length = RecordRate / 100;
    const QList<int> samples = int16Values(sound.mid(bytesFor(fromMs), (length + 1) * 2));
    const QList<int> heard = int16Values(recorded);
    if (samples.size() <= length || heard.size() < length)
        return {};
    std::vector<double> matches(size_t(heard.size() - length + 1), 0.0);
    for (const double shift : { 0.0, 0.5 }) {
        std::vector<double> start(length);
        double startEnergy = 0;
        for (qsizetype i = 0; i < length; ++i) {
            start[i] = samples[i] + shift * (samples[i + 1] - samples[i]);
            startEnergy += start[i] * start[i];
        }
        for (qsizetype at = 0; at + length <= heard.size(); ++at) {
            double product = 0;
            double energy = 0;
            for (qsizetype i = 0; i < length; ++i) {
                product += heard[at + i] * start[i];
                energy += double(heard[at + i]) * heard[at + i];
            }
            if (energy > 0)
                matches[size_t(at)] = std::max(matches[size_t(at)], product / std::sqrt(energy * startEnergy));
        }
    }
    return matches;
}

// How many times the start is heard: the places that match by more than
// `enough`, counted once within 10 ms.
int startsHeard(const std::vector<double>& matches, double enough)
{
    int starts = 0;
    qsizetype last = -RecordRate;
    for (size_t at = 0; at < matches.size(); ++at) {
        if (matches[at] > enough && qsizetype(at) - last >= RecordRate / 100) {
            ++starts;
            last = qsizetype(at);
        }
    }
    return starts;
}

// What a row of everySoundIsHeardInFull expects to hear.
struct Expected {
    // Where the first sound's start is looked for from.
    int startFromMs = 0;
    int fewestStarts = 1;
    int fewestOnsets = 1;
    int mostOnsets = 1;
};

// How a recording of sounds played for `playedMs`, starting with `first`,
// differs from what was expected, or nothing.
QString misheard(const QByteArray& recorded, const QString& first, double playedMs, const Expected& expected)
{
    const std::vector<double> matches = startMatches(recorded, builtSamples(first), expected.startFromMs);
    const double start = matches.empty() ? 0 : *std::max_element(matches.begin(), matches.end());
    const int starts = startsHeard(matches, 0.8);
    const Heard heard = listen(recorded);
    // 0.977 at the least, idle or busy, where a start is heard whole.
    if (start <= 0.8)
        return QStringLiteral("the start of %1 matches at best by %2").arg(first).arg(start);
    if (starts < expected.fewestStarts)
        return QStringLiteral("the start of %1 is heard %2 times").arg(first).arg(starts);
    if (std::abs(heard.loudMs - playedMs) > LoudnessToleranceMs)
        return QStringLiteral("%1, for %2 ms played").arg(heard.toString()).arg(playedMs);
    if (heard.onsets < expected.fewestOnsets || heard.onsets > expected.mostOnsets)
        return heard.toString();
    return {};
}

// Whether `name`, played every 250 ms, is heard within `ms` once the
// recorder hears the sink in real time.
bool heardWithin(Sounds& player, const QString& name, int ms)
{
    Recorder recorder;
    if (!recorder.waitUntilFlowing())
        return false;
    QElapsedTimer waited;
    waited.start();
    QByteArray recorded;
    while (waited.elapsed() < ms && listen(recorded).loudMs == 0) {
        player.PlayOnce(name);
        recorded += recorder.record(250);
    }
    return listen(recorded).loudMs > 0;
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT

    // One recorder for all the recordings, so that the server stays awake
    // between them and each is heard from its start.
    std::unique_ptr<Recorder> m_recorder;

    void requireSoundServer()
    {
        if (qEnvironmentVariableIsSet("GUSHARIN_TEST_NO_PULSE"))
            QSKIP(qPrintable("no sound server here: " + qEnvironmentVariable("GUSHARIN_TEST_NO_PULSE")));
    }

    // Runs the row `tag` of replacedSoundFiles again where permissions are
    // kept, as root without the capabilities that let it read anything.
    void runWithoutTheRightToReadAll(const char* tag)
    {
        if (qEnvironmentVariableIsSet("GUSHARIN_TEST_WITHOUT_READ_RIGHT"))
            QFAIL("still allowed to read a file that forbids it");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GUSHARIN_TEST_WITHOUT_READ_RIGHT", "1");
        child.setProcessEnvironment(environment);
        const QString capabilities = QStringLiteral("-dac_override,-dac_read_search");
        child.start(QStringLiteral("setpriv"), { "--bounding-set=" + capabilities, "--inh-caps=" + capabilities, "--",
            QCoreApplication::applicationFilePath(), QStringLiteral("replacedSoundFiles:%1").arg(tag) });
        const bool finished = child.waitForFinished(60000);
        const QString output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(finished, "it hangs");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    }

private slots:
    void cleanupTestCase() { m_recorder.reset(); }

    // A user's own file in place of bomb.wav, beside the four sounds of our
    // own. The player says in one line what is wrong with it, naming it, and
    // plays the others; it reads no more of it than it must, and the window
    // goes on painting meanwhile. Rows that are fine load it.
    void replacedSoundFiles_data()
    {
        QFile built(Built + "/gun.wav");
        QVERIFY(built.open(QIODevice::ReadOnly));
        SoundFileShapes::addRows(built.readAll());
    }

    void replacedSoundFiles()
    {
        QFETCH(int, made);
        QFETCH(QByteArray, contents);
        QFETCH(qint64, size);
        QFETCH(QString, problem);
        requireSoundServer();
        QTemporaryDir folder;
        for (const QString& name : SoundPlayer::Names) {
            if (name != "bomb.wav")
                QVERIFY(QFile::copy(Built + "/" + name, folder.filePath(name)));
        }
        const QString path = folder.filePath("bomb.wav");
        QVERIFY(SoundFileShapes::makeFile(path, SoundFileShapes::Made(made), contents, size));
        if (made == SoundFileShapes::Unreadable && QFile(path).open(QIODevice::ReadOnly)) {
            // Allowed to read anything, as root is: the row runs again
            // without that right.
            runWithoutTheRightToReadAll(QTest::currentDataTag());
            return;
        }

        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestStall = 0;
        const auto tick = [&] {
            longestStall = std::max(longestStall, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        };
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, tick);
        ticks.start(5);
        QVERIFY(Resident::resetPeak());
        const long residentBefore = Resident::kilobytes();
        SaidLines said;
        clock.start();
        SoundPlayer player({ folder.path() });
        QTRY_VERIFY_WITH_TIMEOUT(player.hasLoaded(), 10000);
        tick();
        const long peakGrowth = Resident::kilobytes("VmHWM") - residentBefore;
        std::printf("%s: the window stalled for %lld ms at the most; resident at the peak %+ld kB\n",
            QTest::currentDataTag(), longestStall, peakGrowth);

        const QStringList expected { "the sound " + path + " " + problem + "; it stays silent." };
        QCOMPARE(said.lines, problem.isEmpty() ? QStringList() : expected);
        QCOMPARE(player.isLoaded("bomb.wav"), problem.isEmpty());
        for (const QString& name : SoundPlayer::Names) {
            if (name != "bomb.wav")
                QVERIFY2(player.isLoaded(name), qPrintable(name));
        }
        QVERIFY2(peakGrowth < 100 * 1024, qPrintable(QStringLiteral("%1 kB").arg(peakGrowth)));
        QVERIFY2(longestStall < 1000, qPrintable(QStringLiteral("%1 ms").arg(longestStall)));
        QVERIFY(heardWithin(player, QStringLiteral("gun.wav"), 2000));
    }

    void samplesAreConverted_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<SampleFormat>("format");
        QTest::addColumn<QList<int>>("converted");
        const QByteArray int16 = QByteArray::fromHex("0010" "00f0" "ff7f" "0080");
        QTest::newRow("16-bit mono as it is") << int16 << 16 << 1 << 22050 << SampleFormat { 22050, 1 }
                                              << QList<int> { 4096, -4096, 32767, -32768 };
        QTest::newRow("8-bit, centred on 128") << QByteArray::fromHex("80ff00c0") << 8 << 1 << 22050
                                               << SampleFormat { 22050, 1 } << QList<int> { 0, 32512, -32768, 16384 };
        QTest::newRow("mono to both sides") << int16.left(4) << 16 << 1 << 22050 << SampleFormat { 22050, 2 }
                                            << QList<int> { 4096, 4096, -4096, -4096 };
        QTest::newRow("stereo mixed down") << QByteArray::fromHex("0010" "0030" "00f0" "00d0") << 16 << 2 << 22050
                                           << SampleFormat { 22050, 1 } << QList<int> { 8192, -8192 };
        QTest::newRow("stereo kept apart") << int16.left(4) << 16 << 2 << 22050 << SampleFormat { 22050, 2 }
                                           << QList<int> { 4096, -4096 };
        QTest::newRow("twice the rate, between samples halfway")
            << int16.left(4) << 16 << 1 << 22050 << SampleFormat { 44100, 1 } << QList<int> { 4096, 0, -4096, -4096 };
        QTest::newRow("half the rate, every other sample")
            << int16 << 16 << 1 << 44100 << SampleFormat { 22050, 1 } << QList<int> { 4096, 32767 };
    }

    void samplesAreConverted()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(SampleFormat, format);
        QFETCH(QList<int>, converted);
        QCOMPARE(int16Values(convertSamples({ rate, channels, bits, data }, format)), converted);
    }

    void oneSoundAtATime()
    {
        requireSoundServer();
        SoundPlayer player({ Built });

        player.PlayOnce(QStringLiteral("gun.wav"));
        QCOMPARE(player.playing(), "gun.wav");
        // A shot ends by itself.
        QTRY_COMPARE(player.playing(), QString());

        player.PlayOnce(QStringLiteral("gun.wav"));
        player.PlayOnce(QStringLiteral("bomb.wav"));
        QCOMPARE(player.playing(), "bomb.wav");

        player.PlayRepeating(QStringLiteral("poison.wav"));
        QCOMPARE(player.playing(), "poison.wav");

        // The loop goes on until it is stopped.
        QTest::qWait(2500);
        QCOMPARE(player.playing(), "poison.wav");
        player.Stop();
        QCOMPARE(player.playing(), QString());

        // A rapid second shot starts the sound again.
        player.PlayOnce(QStringLiteral("gun.wav"));
        player.PlayOnce(QStringLiteral("gun.wav"));
        QCOMPARE(player.playing(), "gun.wav");
        player.Stop();
    }

    void missingAndBrokenFilesStaySilent()
    {
        requireSoundServer();
        QTemporaryDir folder;
        QFile empty(folder.filePath("bomb.wav"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QFile corrupt(folder.filePath("knife.wav"));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("RIFF\x10\0\0\0WAVEnot a sound at all");
        corrupt.close();
        QVERIFY(QFile::copy(Built + "/gun.wav", folder.filePath("gun.wav")));

        SaidLines said;
        SoundPlayer player({ folder.path() });
        for (const QString& name : SoundPlayer::Names)
            player.PlayOnce(name);
        QCoreApplication::processEvents();

        for (const char* name : { "bomb.wav", "knife.wav", "crash.wav", "poison.wav" })
            QVERIFY2(!player.isLoaded(name), name);
        QVERIFY(player.isLoaded("gun.wav"));
        QCOMPARE(player.playing(), "gun.wav");
        // One line for each of the four files that cannot sound, nothing more.
        QCOMPARE(said.lines.size(), 4);
        for (const char* name : { "bomb.wav", "knife.wav", "crash.wav", "poison.wav" })
            QCOMPARE(said.lines.filter(name).size(), 1);
        player.Stop();
    }

    void withoutASoundServerNothingSounds()
    {
        if (!qEnvironmentVariableIsSet("GUSHARIN_TEST_WITHOUT_SERVER"))
            QSKIP("runs in the suite's own process without a sound server");
        SaidLines said;
        SoundPlayer player({ Built });
        for (const QString& name : SoundPlayer::Names)
            player.PlayOnce(name);
        player.PlayRepeating(QStringLiteral("poison.wav"));
        player.Stop();

        for (const QString& name : SoundPlayer::Names)
            QVERIFY(!player.isLoaded(name));
        QCOMPARE(player.playing(), QString());
        // Said once, with the reason.
        QCOMPARE(said.lines.size(), 1);
        QVERIFY2(said.lines[0].startsWith("there is no sound output (")
                && said.lines[0].endsWith("); the sounds stay silent."),
            qPrintable(said.lines[0]));
    }

    // Players ended while they play, soon after they start and later, as the
    // program's own ends when the user quits in the middle of a sound.
    void aPlayerEndedWhilePlayingGoesQuietly()
    {
        requireSoundServer();
        for (int round = 0; round < 40; ++round) {
            SoundPlayer player({ Built });
            player.PlayRepeating(QStringLiteral("poison.wav"));
            QTest::qWait(round % 8 * 10);
        }
    }

    // The server stalls, loses its sink and is killed while the gas hisses,
    // then a new one starts. The player goes on being asked for sounds and
    // must neither crash nor hang, on the way out either, and must sound
    // again on the new server. In a process of its own, which starts its own
    // servers: where the program reaches a PulseAudio server itself, not
    // through Windows' audio engine.
    void theServerGoingAwayIsSurvived()
    {
        requireSoundServer();
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("no PulseAudio server of the test's own can be started here");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GUSHARIN_TEST_SERVER_GOES_AWAY", "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { "playsWhileTheServerGoesAway" });
        const bool finished = child.waitForFinished(60000);
        const QString output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(finished, "it hangs");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // Once for the sink, once for the server.
        QCOMPARE(output.count("gusharin: the sound output has stopped; the sounds stay silent."), 2);
    }

    void playsWhileTheServerGoesAway()
    {
        if (!qEnvironmentVariableIsSet("GUSHARIN_TEST_SERVER_GOES_AWAY"))
            QSKIP("runs in a process of its own, from theServerGoingAwayIsSurvived");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QProcess server;
        const auto startServer = [&server, &runtime] {
            QFile::remove(runtime.filePath("pulse/native"));
            server.start(QStringLiteral("pulseaudio"), { "--daemonize=no", "--exit-idle-time=-1", "-n",
                "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix auth-anonymous=1" });
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath("pulse/native")), 5000);
        };
        startServer();

        SoundPlayer player({ Built });
        QVERIFY(player.isLoaded("poison.wav"));
        QVERIFY(heardWithin(player, QStringLiteral("bomb.wav"), 2000));
        player.PlayRepeating(QStringLiteral("poison.wav"));

        // A server too busy to answer for a while.
        const auto signal = [&server](const char* name) {
            return QProcess::execute("sh", { "-c", QStringLiteral("kill -%1 \"$1\"").arg(QLatin1String(name)), "sh",
                QString::number(server.processId()) });
        };
        QCOMPARE(signal("STOP"), 0);
        QTest::qWait(1500);
        QCOMPARE(signal("CONT"), 0);
        QVERIFY2(heardWithin(player, QStringLiteral("bomb.wav"), 2000), "not after the server stalled");

        // The sink taken away and a new one put in its place.
        QCOMPARE(QProcess::execute("pactl", { "unload-module", "module-null-sink" }), 0);
        QTest::qWait(300);
        QCOMPARE(QProcess::execute("pactl", { "load-module", "module-null-sink", "sink_name=null" }), 0);
        QVERIFY2(heardWithin(player, QStringLiteral("bomb.wav"), 15000), "not on a new sink");

        server.kill();
        QVERIFY(server.waitForFinished());
        for (int shot = 0; shot < 20; ++shot) {
            player.PlayOnce(QStringLiteral("gun.wav"));
            QTest::qWait(50);
        }

        startServer();
        QVERIFY2(heardWithin(player, QStringLiteral("bomb.wav"), 15000), "not on a new server");
        player.Stop();
    }

    void soundReachesTheSpeakers()
    {
        requireSoundServer();
        SoundPlayer player({ Built });
        Recorder recorder;
        QVERIFY(recorder.waitUntilFlowing());
        QTest::qWait(300);
        const double silence = rms(recorder.take());

        player.PlayOnce(QStringLiteral("bomb.wav"));
        QByteArray recorded;
        QTRY_VERIFY_WITH_TIMEOUT((recorded += recorder.take(), rms(recorded) > 300), 5000);
        QCOMPARE(silence, 0.0);
    }

    // Each script runs on a new player while the sink is recorded:
    // "once NAME", "repeat NAME", "stop", "wait MS", and "rest", which waits
    // until the player has let go of the device. What is heard must start
    // with the start of the first sound played (checked from the row's
    // `startFromMs` on), with as many onsets as the row says, and be loud for as long as the sounds were played: from the
    // first call to the last, as the test's clock measured it (a busy
    // machine may wait longer than asked), and then for the length of the
    // sound the last call started, if any.
    void everySoundIsHeardInFull_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("startFromMs");
        QTest::addColumn<int>("fewestStarts");
        QTest::addColumn<int>("fewestOnsets");
        QTest::addColumn<int>("mostOnsets");
        QStringList burst;
        for (int shots = 0; shots < 10; ++shots)
            burst << "once gun.wav" << "wait 20";

        QTest::newRow("a shot") << QStringList { "once gun.wav" } << 0 << 1 << 1 << 1;
        // A resumed stream makes the server rewind the sink to play it at
        // once, which can alter the first milliseconds of what its monitor
        // records: the first 10 ms of a shot on a stream started afresh
        // matched by 0.50 on every run, from 12 ms on by 0.88, although the
        // stream's first samples are the shot's. A start lost as Qt's own
        // sound effect lost it, by 0.2 s, still fails from 12 ms.
        QTest::newRow("a shot after a rest") << QStringList { "rest", "once gun.wav" } << 12 << 1 << 1 << 1;
        // Each shot cuts the one before short and is heard from its start,
        // so the burst rattles. Shots that the server gets too late to tell
        // apart are heard as one or two starts. Their loudness rises too
        // little over the shot before to count the onsets by.
        QTest::newRow("shots 20 ms apart") << burst << 0 << 8 << 1 << 10;
        QTest::newRow("a bomb") << QStringList { "once bomb.wav" } << 0 << 1 << 1 << 5;
        QTest::newRow("a bomb stopped") << QStringList { "once bomb.wav", "wait 300", "stop" } << 0 << 1 << 1 << 5;
        QTest::newRow("a short gas run") << QStringList { "repeat poison.wav", "wait 190", "stop" } << 0 << 1 << 1 << 1;
        // On past the end of the loop without a gap.
        QTest::newRow("a long gas run") << QStringList { "repeat poison.wav", "wait 2500", "stop" } << 0 << 1 << 1 << 1;
        // The shot ends the gas.
        QTest::newRow("a shot through the gas")
            << QStringList { "repeat poison.wav", "wait 300", "once gun.wav" } << 0 << 1 << 1 << 2;
    }

    void everySoundIsHeardInFull()
    {
        QFETCH(QStringList, script);
        QFETCH(int, startFromMs);
        QFETCH(int, fewestStarts);
        QFETCH(int, fewestOnsets);
        QFETCH(int, mostOnsets);
        requireSoundServer();
        if (!m_recorder)
            m_recorder = std::make_unique<Recorder>();
        QVERIFY(m_recorder->waitUntilFlowing());

        const Expected expected { startFromMs, fewestStarts, fewestOnsets, mostOnsets };
        // Heard wrong while the server itself missed cycles, it is played
        // again, up to Tries times in all.
        constexpr int Tries = 5;
        ServerStalls stalls;
        for (int tried = 1, missedCycles = 0;; ++tried) {
            SoundPlayer player({ Built });
            // Played from here on: the first sound would otherwise wait for
            // the server to be reached and the files read, which the
            // sanitizers make take longer than the tolerance.
            QTRY_VERIFY_WITH_TIMEOUT(player.hasLoaded(), 10000);
            // Silence until something plays, not noise.
            m_recorder->take();
            QCOMPARE(rms(m_recorder->record(100)), 0.0);
            stalls.missed();
            QString first;
            QElapsedTimer playing;
            double lastSoundMs = 0;
            for (const QString& call : script) {
                const QString argument = call.section(' ', 1);
                if (call.startsWith("once ") || call.startsWith("repeat ")) {
                    if (first.isEmpty()) {
                        first = argument;
                        playing.start();
                    }
                    if (call.startsWith("once "))
                        player.PlayOnce(argument);
                    else
                        player.PlayRepeating(argument);
                    lastSoundMs = call.startsWith("once ") ? listen(builtSamples(argument)).loudMs : 0;
                } else if (call == "stop") {
                    player.Stop();
                    lastSoundMs = 0;
                } else if (call.startsWith("wait ")) {
                    QTest::qWait(argument.toInt());
                } else if (call == "rest") {
                    QTRY_VERIFY_WITH_TIMEOUT(player.isResting(), 5000);
                }
            }
            const double playedMs = double(playing.elapsed()) + lastSoundMs;
            // Until the sound has died away, and some silence after it.
            QByteArray recorded = m_recorder->take();
            while (listen(recorded).loudMs == 0 || listen(recorded.right(bytesFor(500))).loudMs > 0) {
                const QByteArray more = m_recorder->record(100);
                QVERIFY2(more.size() >= bytesFor(100) && recorded.size() < bytesFor(10000), "the recording does not end");
                recorded += more;
            }

            const QString problem = misheard(recorded, first, playedMs, expected);
            if (problem.isEmpty())
                return;
            // A server as busy as that may be late with its log too.
            QTest::qWait(500);
            const int missed = std::max(stalls.missed(), ServerStalls::holesIn(recorded));
            if (missed == 0)
                QFAIL(qPrintable(problem));
            missedCycles += missed;
            if (tried == Tries)
                QSKIP(qPrintable(QStringLiteral("the sound server missed %1 of its cycles in %2 tries, and each time "
                                                "it was heard wrong, last as %3")
                                     .arg(missedCycles)
                                     .arg(Tries)
                                     .arg(problem)));
            qInfo("%s while the sound server missed %d of its cycles: played again", qPrintable(problem), missed);
        }
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
