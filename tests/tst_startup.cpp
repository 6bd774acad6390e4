#include "platform/Session.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The program started where no window can be shown: it must say why in one
// line and end, instead of letting the toolkit abort with a core dump.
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            environment.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        QProcess program;
        program.setProcessEnvironment(environment);

        program.start(QStringLiteral(GUSHARIN_PROGRAM), {});
        QVERIFY(program.waitForFinished(30000));

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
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
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
