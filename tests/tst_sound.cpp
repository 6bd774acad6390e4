#include "sound/Sound.h"
#include "sound/WaveCheck.h"

#include <QFile>
#include <QtEndian>
#include <QProcess>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Runs with a private PulseAudio server whose output is a null sink (see
// pulse-session.sh), so that what is played can be recorded.
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

bool allLoaded(const SoundPlayer& player)
{
    for (const QString& name : SoundPlayer::Names)
        if (player.effect(name) && player.effect(name)->status() == QSoundEffect::Loading)
            return false;
    return true;
}

QStringList playing(const SoundPlayer& player)
{
    QStringList names;
    for (const QString& name : SoundPlayer::Names)
        if (player.effect(name) && player.effect(name)->isPlaying())
            names << name;
    return names;
}

// Loudness of 16-bit stereo samples recorded from the null sink.
double rms(const QByteArray& raw)
{
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype count = raw.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / count) : 0;
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT

    void requireSoundServer()
    {
        if (qEnvironmentVariableIsSet("GUSHARIN_TEST_NO_PULSE"))
            QSKIP(qPrintable("no sound server here: " + qEnvironmentVariable("GUSHARIN_TEST_NO_PULSE")));
    }

    static QByteArray wave(quint16 encoding, quint16 bits, quint32 dataSize, qsizetype dataPresent)
    {
        QByteArray format(16, '\0');
        qToLittleEndian<quint16>(encoding, format.data());
        qToLittleEndian<quint16>(1, format.data() + 2);
        qToLittleEndian<quint32>(22050, format.data() + 4);
        qToLittleEndian<quint16>(bits, format.data() + 14);
        QByteArray file = "RIFF" + QByteArray(4, '\0') + "WAVE" + "fmt " + QByteArray(4, '\0') + format + "data"
            + QByteArray(4, '\0') + QByteArray(dataPresent, '\1');
        qToLittleEndian<quint32>(16, file.data() + 16);
        qToLittleEndian<quint32>(dataSize, file.data() + 40);
        return file;
    }

private slots:
    void init() { warnings.clear(); }

    void brokenFilesAreToldApart_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("problem");
        QFile built(Built + "/gun.wav");
        QVERIFY(built.open(QIODevice::ReadOnly));
        QTest::newRow("our own sound") << built.readAll() << "";
        QTest::newRow("8-bit") << wave(1, 8, 4, 4) << "";
        QTest::newRow("empty") << QByteArray() << "it is not a WAV file";
        QTest::newRow("text") << QByteArray("just some words, not a sound at all") << "it is not a WAV file";
        QTest::newRow("samples cut short") << wave(1, 16, 400, 10) << "its data chunk runs past the end of the file";
        QTest::newRow("compressed") << wave(2, 4, 4, 4) << "it is not 8- or 16-bit PCM in one or two channels";
        QTest::newRow("no samples") << wave(1, 16, 0, 0) << "it holds no sound";
        QTest::newRow("header only") << wave(1, 16, 0, 0).left(36) << "it holds no sound";
    }

    void brokenFilesAreToldApart()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, problem);
        QCOMPARE(waveProblem(file), problem);
    }

    void oneSoundAtATime()
    {
        requireSoundServer();
        SoundPlayer player({ Built });
        QTRY_VERIFY(allLoaded(player));

        player.PlayOnce(QStringLiteral("gun.wav"));
        QCOMPARE(playing(player), QStringList { "gun.wav" });
        QCOMPARE(player.effect("gun.wav")->loopCount(), 1);

        player.PlayOnce(QStringLiteral("bomb.wav"));
        QCOMPARE(playing(player), QStringList { "bomb.wav" });

        player.PlayRepeating(QStringLiteral("poison.wav"));
        QCOMPARE(playing(player), QStringList { "poison.wav" });
        QCOMPARE(player.effect("poison.wav")->loopCount(), int(QSoundEffect::Infinite));

        // The loop goes on until it is stopped.
        QTest::qWait(2500);
        QCOMPARE(playing(player), QStringList { "poison.wav" });
        player.Stop();
        QCOMPARE(playing(player), QStringList());

        // A rapid second shot starts the sound again.
        player.PlayOnce(QStringLiteral("gun.wav"));
        player.PlayOnce(QStringLiteral("gun.wav"));
        QCOMPARE(playing(player), QStringList { "gun.wav" });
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

        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        SoundPlayer player({ folder.path() });
        QTRY_VERIFY(allLoaded(player));
        for (const QString& name : SoundPlayer::Names)
            player.PlayOnce(name);
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);

        for (const char* name : { "bomb.wav", "knife.wav", "crash.wav", "poison.wav" })
            QCOMPARE(player.effect(name), nullptr);
        QCOMPARE(player.effect("gun.wav")->status(), QSoundEffect::Ready);
        QCOMPARE(playing(player), QStringList { "gun.wav" });
        // One line for each of the four files that cannot sound, nothing more.
        QCOMPARE(warnings.size(), 4);
        for (const char* name : { "bomb.wav", "knife.wav", "crash.wav", "poison.wav" })
            QCOMPARE(warnings.filter(name).size(), 1);
        player.Stop();
    }

    void withoutASoundServerNothingSounds()
    {
        if (!qEnvironmentVariableIsSet("GUSHARIN_TEST_WITHOUT_SERVER"))
            QSKIP("runs in the suite's own process without a sound server");
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        SoundPlayer player({ Built });
        for (const QString& name : SoundPlayer::Names)
            player.PlayOnce(name);
        player.PlayRepeating(QStringLiteral("poison.wav"));
        player.Stop();
        qInstallMessageHandler(previous);

        for (const QString& name : SoundPlayer::Names)
            QCOMPARE(player.effect(name), nullptr);
        QVERIFY2(warnings.size() <= SoundPlayer::Names.size(), qPrintable(warnings.join('\n')));
        QVERIFY(!warnings.filter("no sound output").isEmpty());
    }

    void soundReachesTheSpeakers()
    {
        requireSoundServer();
        SoundPlayer player({ Built });
        QTRY_VERIFY(allLoaded(player));
        QProcess recorder;
        recorder.start(QStringLiteral("parec"), { "--raw", "--device=null.monitor", "--format=s16le", "--channels=2" });
        QVERIFY(recorder.waitForStarted());
        QTest::qWait(300);
        const double silence = rms(recorder.readAllStandardOutput());

        player.PlayOnce(QStringLiteral("bomb.wav"));
        QByteArray recorded;
        QTRY_VERIFY_WITH_TIMEOUT((recorded += recorder.readAllStandardOutput(), rms(recorded) > 300), 5000);
        recorder.terminate();
        recorder.waitForFinished();
        QCOMPARE(silence, 0.0);
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
