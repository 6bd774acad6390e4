#include "platform/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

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

// The process running `file`, or 0.
pid_t runningFile(const QString& file)
{
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& process : processes) {
        if (QFile::symLinkTarget("/proc/" + process + "/exe") == file)
            return static_cast<pid_t>(process.toInt());
    }
    return 0;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Without a display it says how to start it on a virtual desktop with a
    // window manager, in a command to paste as it stands: a build in a
    // checkout has the checkout's tools/run.sh, an installed copy (where
    // there is no checkout) Xvfb with openbox. The program is copied into a
    // scratch folder to lie in either, and the command is run as a shell
    // runs it pasted: the fake checkout's tools/run.sh notes what it was
    // called with, the installed copy comes up on the virtual desktop, which
    // goes once the program ends.
    void withoutADisplayItSaysSoInOneLine_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("inCheckout");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("command");
        const QString none = QStringLiteral("no display is set (DISPLAY is empty)");
        const QString silent = QStringLiteral("the display \":97\" cannot be opened");
        QTest::newRow("no display set, a build in a checkout")
            << QString() << "gusharin/build/release/gusharin" << true << none
            << "bash %1/gusharin/tools/run.sh --headless";
        QTest::newRow("no display set, an installed copy")
            << QString() << "usr/games/gusharin" << false << none
            << "xvfb-run -a openbox --startup \"sh -c '%1/usr/games/gusharin; openbox --exit'\"";
        QTest::newRow("display that does not answer, a checkout with a space and quotes")
            << ":97" << "my 'games'/build/asan/gusharin" << true << silent
            << "bash \"%1/my 'games'/tools/run.sh\" --headless";
        QTest::newRow("display that does not answer, an installed copy in a folder with a space")
            << ":97" << "Program Files/gusharin" << false << silent
            << "xvfb-run -a openbox --startup \"sh -c \\\"'%1/Program Files/gusharin'; openbox --exit\\\"\"";
        // Quoted twice over, past reading: what counts is that it runs.
        QTest::newRow("an installed copy in a folder with quotes, a dollar and a command")
            << QString() << "it's \"$HOME\" `false`/gusharin" << false << none << QString();
        QTest::newRow("an installed copy in a folder with quotes and a bang")
            << QString() << "it's \"fun\"!/gusharin" << false << none << QString();
    }

    void withoutADisplayItSaysSoInOneLine()
    {
        QFETCH(QString, display);
        QFETCH(QString, place);
        QFETCH(bool, inCheckout);
        QFETCH(QString, reason);
        QFETCH(QString, command);
        QTemporaryDir scratch;
        const QString root = QFileInfo(scratch.path()).canonicalFilePath();
        const QString copy = root + '/' + place;
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(QFile::copy(QStringLiteral(GUSHARIN_PROGRAM), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString script = QDir::cleanPath(QFileInfo(copy).path() + QStringLiteral("/../../tools/run.sh"));
        const QString called = root + QStringLiteral("/called");
        if (inCheckout) {
            QVERIFY(QDir().mkpath(QFileInfo(script).path()));
            QFile fake(script);
            QVERIFY(fake.open(QIODevice::WriteOnly));
            fake.write(QStringLiteral("printf '%s\\n' \"$0\" \"$@\" >'%1'\n").arg(called).toUtf8());
        }
        QProcessEnvironment environment = withoutDisplay();
        // Said once the palette is up and the sounds are looked for.
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
        QTemporaryDir runtime;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcessEnvironment given = environment;
        if (!display.isEmpty())
            given.insert(QStringLiteral("DISPLAY"), display);
        QProcess program;
        program.setProcessEnvironment(given);

        program.start(copy, {});
        QVERIFY(program.waitForFinished(30000));

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = linesOf(program.readAllStandardError());
        QCOMPARE(lines.size(), 1);
        const QString advice = "gusharin: " + reason + "; start it on a virtual desktop with a window manager"
            + (inCheckout ? QString() : QStringLiteral(" (packages xvfb, xauth and openbox)")) + ": ";
        QVERIFY2(lines.first().startsWith(advice), qPrintable(lines.first()));
        const QString said = lines.first().mid(advice.size());
        if (!command.isEmpty())
            QCOMPARE(said, command.arg(root));

        QProcess pasted;
        pasted.setProcessEnvironment(environment);
        pasted.setChildProcessModifier([] { ::setpgid(0, 0); });
        pasted.start(QStringLiteral("sh"), { "-c", said });
        QVERIFY(pasted.waitForStarted());
        const pid_t group = static_cast<pid_t>(pasted.processId());
        if (inCheckout) {
            QVERIFY(pasted.waitForFinished(30000));
            QFile notes(called);
            QVERIFY2(notes.open(QIODevice::ReadOnly), "tools/run.sh was not run");
            QCOMPARE(QString::fromUtf8(notes.readAll()), script + "\n--headless\n");
            return;
        }
        QByteArray messages;
        const auto runs = [&] {
            return (messages += pasted.readAllStandardError()).contains("the sounds stay silent");
        };
        const bool settled = QTest::qWaitFor([&] { return runs() || pasted.state() == QProcess::NotRunning; }, 30000);
        // The session ends with the program.
        if (const pid_t running = runningFile(copy))
            ::kill(running, SIGTERM);
        const bool ended = pasted.state() == QProcess::NotRunning || pasted.waitForFinished(30000);
        if (!ended) {
            ::kill(-group, SIGTERM);
            pasted.waitForFinished();
        }
        QVERIFY2(settled && runs(), messages.constData());
        QVERIFY2(ended, "the virtual desktop stays after the program has ended");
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
