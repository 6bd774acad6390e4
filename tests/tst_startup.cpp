#include "platform/Session.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The program started where it cannot work as it should: it must say why in
// one line, and end where no window can be shown or painted, instead of
// letting the toolkit abort with a core dump or paint nothing.
namespace {

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    return environment;
}

QStringList linesOf(const QByteArray& output)
{
    return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void withoutADisplayItSaysSoInOneLine_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display set") << QString() << "no display is set";
        QTest::newRow("display that does not answer") << ":97" << "the display \":97\" cannot be opened";
    }

    void withoutADisplayItSaysSoInOneLine()
    {
        QFETCH(QString, display);
        QFETCH(QString, reason);
        QProcessEnvironment environment = withoutDisplay();
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        QProcess program;
        program.setProcessEnvironment(environment);

        program.start(QStringLiteral(GUSHARIN_PROGRAM), {});
        QVERIFY(program.waitForFinished(30000));

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = linesOf(program.readAllStandardError());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("gusharin: " + reason), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains("xvfb-run -a "), qPrintable(lines.first()));
    }

    // In a Wayland session the windows go to XWayland where there is one,
    // and the user is told when there is none; a platform the user chose
    // stays.
    void windowSystem_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("warned");
        QTest::newRow("X11") << QStringList { "DISPLAY=:5" } << QString() << false;
        QTest::newRow("Wayland with XWayland") << QStringList { "WAYLAND_DISPLAY=wayland-1", "DISPLAY=:5" } << "xcb" << false;
        QTest::newRow("a Wayland session with XWayland")
            << QStringList { "XDG_SESSION_TYPE=wayland", "DISPLAY=:5" } << "xcb" << false;
        QTest::newRow("Wayland without XWayland") << QStringList { "WAYLAND_DISPLAY=wayland-1" } << QString() << true;
        QTest::newRow("Wayland, the platform chosen")
            << QStringList { "WAYLAND_DISPLAY=wayland-1", "DISPLAY=:5", "QT_QPA_PLATFORM=wayland" } << "wayland" << false;
    }

    void windowSystem()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, platform);
        QFETCH(bool, warned);
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM" })
            qunsetenv(name);
        for (const QString& setting : environment)
            qputenv(qPrintable(setting.section('=', 0, 0)), setting.section('=', 1).toUtf8());

        const QString note = chooseWindowSystem();

        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), platform);
        QCOMPARE(!note.isEmpty(), warned);
    }

    // Qt's own options are not honoured: -stylesheet reads all of whatever
    // it names before the palette can show, so a FIFO would hold it up for
    // ever (and /dev/zero fill the memory).
    void argumentsAreIgnored()
    {
        QTemporaryDir runtime;
        const QString fifo = runtime.filePath(QStringLiteral("style"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
        QProcess program;
        program.setProcessEnvironment(environment);

        program.start(QStringLiteral(GUSHARIN_PROGRAM), { "-stylesheet", fifo });
        QByteArray messages;
        // Said once the palette is up and the sounds are looked for.
        const bool runs = QTest::qWaitFor(
            [&] { return (messages += program.readAllStandardError()).contains("the sounds stay silent"); }, 20000);
        program.kill();
        program.waitForFinished();

        QVERIFY2(runs, "it is held up");
        QVERIFY2(messages.startsWith("gusharin: the program takes no arguments; they are ignored.\n"), messages.constData());
    }

    // In 256 colours Qt paints nothing at all.
    void onAnEightBitDisplayItSaysHowToStartWith24Bits()
    {
        QProcess server;
        server.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-screen", "0", "640x480x8", "-nolisten", "tcp" });
        QVERIFY(server.waitForStarted());
        while (!server.canReadLine() && server.waitForReadyRead(20000)) { }
        const QString display = ':' + QString::fromLatin1(server.readLine()).trimmed();
        QVERIFY2(display.size() > 1, "Xvfb named no display");
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("DISPLAY"), display);
        // As a desktop session has it, so that Qt has nothing to say of it.
        QTemporaryDir runtime;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess program;
        program.setProcessEnvironment(environment);

        program.start(QStringLiteral(GUSHARIN_PROGRAM), {});
        QVERIFY(program.waitForFinished(30000));
        server.terminate();
        server.waitForFinished();

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = linesOf(program.readAllStandardError());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("gusharin: the display has 8-bit colour"), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains("24-bit colour"), qPrintable(lines.first()));
    }

    // Without a Japanese font every text shows as an empty box.
    void withoutAJapaneseFontItNamesTheFontPackage()
    {
        QTemporaryDir fonts;
        QFile configuration(fonts.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(configuration.open(QIODevice::WriteOnly));
        configuration.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1/none</dir><cachedir>%1/cache</cachedir></fontconfig>\n")
                                .arg(fonts.path())
                                .toUtf8());
        configuration.close();
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration.fileName());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setReadChannel(QProcess::StandardError);

        program.start(QStringLiteral(GUSHARIN_PROGRAM), {});
        QByteArray said;
        const auto named = [&] {
            said += program.readAllStandardError();
            return said.contains("fonts-ipafont-gothic");
        };
        while (!named() && program.waitForReadyRead(20000)) { }
        program.terminate();
        program.waitForFinished();
        said += program.readAllStandardError();

        const QStringList about = linesOf(said).filter(QStringLiteral("font"));
        QCOMPARE(about.size(), 1);
        QVERIFY2(about.first().startsWith("gusharin: no Japanese font is installed"), qPrintable(about.first()));
        QVERIFY2(about.first().contains("fonts-ipafont-gothic"), qPrintable(about.first()));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
