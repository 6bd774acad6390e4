#include "PaletteCaptions.h"
#include "PrivateBus.h"
#include "XDesktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

// Last: Xlib's macros would clash with the Qt headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The real program started again while it runs, on the suite's private X
// desktop (Xvfb, openbox): the later start ends at once with nothing to
// say, and the palette that runs comes forward. Each way the first start is
// found is a row: a session bus of the suite's own, and without a bus the
// runtime folder.
namespace {

const QString Surface = QStringLiteral("FrmDeskTop");

QString run(const QString& program, const QStringList& arguments, const QString& display = {})
{
    QProcess process;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The windows titled so, mapped or not, on the display.
QStringList windowsTitled(const QString& title, const QString& display = {})
{
    return run(QStringLiteral("xdotool"), { "search", "--name", '^' + title + '$' }, display)
        .split('\n', Qt::SkipEmptyParts);
}

QString shownWindowTitled(const QString& title)
{
    return run(QStringLiteral("xdotool"), { "search", "--onlyvisible", "--name", '^' + title + '$' })
        .section('\n', 0, 0);
}

QString activeWindow()
{
    return run(QStringLiteral("xdotool"), { "getactivewindow" });
}

bool isViewable(const QString& window)
{
    return !window.isEmpty() && run(QStringLiteral("xwininfo"), { "-id", window }).contains("IsViewable");
}

// The X server's time now, as a desktop puts it in a startup id: a
// property appended with nothing is noticed with the server's time.
unsigned long serverTime()
{
    Display* display = XOpenDisplay(nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event {};
    XWindowEvent(display, window, PropertyChangeMask, &event);
    const unsigned long time = event.xproperty.time;
    XCloseDisplay(display);
    return time;
}

// The startup notification messages sent to the root window while it runs.
class StartupMessages {
public:
    StartupMessages()
        : m_display(XOpenDisplay(nullptr))
        , m_begin(XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False))
        , m_more(XInternAtom(m_display, "_NET_STARTUP_INFO", False))
    {
        XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
        XSync(m_display, False);
    }
    ~StartupMessages() { XCloseDisplay(m_display); }

    // Every whole message heard so far.
    QStringList heard()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage || event.xclient.format != 8)
                continue;
            if (event.xclient.message_type == m_begin)
                m_partial.clear();
            else if (event.xclient.message_type != m_more)
                continue;
            const QByteArray part(event.xclient.data.b, sizeof event.xclient.data.b);
            const qsizetype end = part.indexOf('\0');
            m_partial += end < 0 ? part : part.left(end);
            if (end >= 0)
                m_whole << QString::fromUtf8(std::exchange(m_partial, {}));
        }
        return m_whole;
    }

private:
    Display* m_display;
    const Atom m_begin;
    const Atom m_more;
    QByteArray m_partial;
    QStringList m_whole;
};

// The program, ended when the test is over whatever came of it.
class Program {
public:
    explicit Program(const QProcessEnvironment& environment)
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(GUSHARIN_PROGRAM), {});
    }
    ~Program()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
    }

    QProcess process;
};

// An X server of its own beside the suite's, on a display it picks itself.
// It never resets: a server that resets as its last client leaves drops a
// client that connected meanwhile, and the suite's look-ups come and go on
// it while the program connects.
class OtherDisplay {
public:
    OtherDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"),
            { "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset" });
        while (m_server.waitForStarted() && !m_server.canReadLine() && m_server.waitForReadyRead(20000)) { }
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            name = ':' + number;
    }
    ~OtherDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }

    QString name;

private:
    QProcess m_server;
};

} // namespace

class TestSecondStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!m_bus.address.isEmpty(), "the suite's bus did not start");
    }

    void init()
    {
        // The server lets a program's windows go a moment after the program.
        QTRY_VERIFY_WITH_TIMEOUT(windowsTitled(PaletteCaptions::First).isEmpty(), 20000);
        m_runtime.emplace();
        QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_other = std::make_unique<QProcess>();
        m_other->start(QStringLiteral("xlogo"), {});
        QVERIFY(m_other->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!shownWindowTitled(QStringLiteral("xlogo")).isEmpty(), 20000);
    }

    void cleanup()
    {
        m_other->kill();
        m_other->waitForFinished();
    }

    void laterStartBringsTheFirstForward_data()
    {
        QTest::addColumn<bool>("onTheBus");
        QTest::addColumn<bool>("withStartupId");
        QTest::newRow("session bus") << true << false;
        QTest::newRow("session bus, launched with a startup id") << true << true;
        QTest::newRow("runtime folder") << false << false;
        QTest::newRow("runtime folder, launched with a startup id") << false << true;
    }

    // Another program has the focus, as the terminal or the launcher the
    // user started it from.
    void laterStartBringsTheFirstForward()
    {
        QFETCH(bool, onTheBus);
        QFETCH(bool, withStartupId);
        Program first(environment(onTheBus));
        const QString palette = waitForPalette();
        QVERIFY(!palette.isEmpty());
        focusOther();
        StartupMessages messages;
        QProcessEnvironment again = environment(onTheBus);
        const QString startupId = QStringLiteral("launcher-%1_TIME%2").arg(::getpid()).arg(serverTime());
        if (withStartupId)
            again.insert(QStringLiteral("DESKTOP_STARTUP_ID"), startupId);

        QElapsedTimer clock;
        clock.start();
        QProcess later;
        QCOMPARE(endsSaying(later, again), QString());
        qInfo("the later start ended after %lld ms", clock.elapsed());

        QTRY_COMPARE(activeWindow(), palette);
        QVERIFY(isViewable(palette));
        QCOMPARE(windowsTitled(PaletteCaptions::First), QStringList { palette });
        if (withStartupId)
            QTRY_VERIFY2(messages.heard().contains("remove: ID=\"" + startupId + '"'), qPrintable(messages.heard().join("; ")));
        // Only the way of the row was taken, and it is the user's alone.
        const QFileInfoList files = QDir(m_runtime->filePath(QStringLiteral("gusharin")))
                                        .entryInfoList(QDir::Files | QDir::System);
        QCOMPARE(files.size(), onTheBus ? 0 : 2);
        for (const QFileInfo& file : files)
            QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                QFile::Permissions());
        if (!onTheBus) {
            const QFileInfo folder(files.first().absolutePath());
            QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                QFile::Permissions());
        }
    }

    void killedFirstLeavesNothingInTheWay_data()
    {
        ways();
    }

    void killedFirstLeavesNothingInTheWay()
    {
        QFETCH(bool, onTheBus);
        {
            Program killed(environment(onTheBus));
            QVERIFY(!waitForPalette().isEmpty());
            killed.process.kill();
            QVERIFY(killed.process.waitForFinished());
        }
        QTRY_VERIFY(windowsTitled(PaletteCaptions::First).isEmpty());

        Program next(environment(onTheBus));
        const QString palette = waitForPalette();
        QVERIFY2(!palette.isEmpty(), "the start after the killed one did not run");
        QVERIFY(next.process.state() == QProcess::Running);
        focusOther();
        QProcess later;
        QCOMPARE(endsSaying(later, environment(onTheBus)), QString());
        QTRY_COMPARE(activeWindow(), palette);
    }

    void firstThatDoesNotAnswerIsLeftAsItIs_data()
    {
        ways();
    }

    // A program stopped in a debugger, say: the later start ends after a
    // while and says why, rather than wait for ever or show a palette of
    // its own.
    void firstThatDoesNotAnswerIsLeftAsItIs()
    {
        QFETCH(bool, onTheBus);
        Program stopped(environment(onTheBus));
        QVERIFY(!waitForPalette().isEmpty());
        QCOMPARE(::kill(pid_t(stopped.process.processId()), SIGSTOP), 0);
        QProcess later;
        later.setProcessEnvironment(environment(onTheBus));

        later.start(QStringLiteral(GUSHARIN_PROGRAM), {});
        const bool ended = later.waitForFinished(30000);
        ::kill(pid_t(stopped.process.processId()), SIGCONT);

        QVERIFY2(ended, "the later start waits on");
        QCOMPARE(later.exitCode(), 1);
        QCOMPARE(later.readAllStandardError(),
            QByteArray("gusharin: the program already runs on this display, but does not answer.\n"));
        QCOMPARE(windowsTitled(PaletteCaptions::First).size(), 1);
    }

    void programsOnOtherDisplaysDoNotMeet_data()
    {
        ways();
    }

    // The same user on two displays at once, sharing a bus and a runtime
    // folder.
    void programsOnOtherDisplaysDoNotMeet()
    {
        QFETCH(bool, onTheBus);
        OtherDisplay display;
        QVERIFY2(!display.name.isEmpty(), "no other X server");
        Program here(environment(onTheBus));
        QVERIFY(!waitForPalette().isEmpty());
        QProcessEnvironment there = environment(onTheBus);
        there.insert(QStringLiteral("DISPLAY"), display.name);

        Program other(there);

        QTRY_VERIFY_WITH_TIMEOUT(windowsTitled(PaletteCaptions::First, display.name).size() == 1
                || other.process.state() == QProcess::NotRunning,
            20000);
        QVERIFY2(other.process.state() == QProcess::Running, other.process.readAllStandardError().constData());
        QCOMPARE(windowsTitled(PaletteCaptions::First, display.name).size(), 1);
        QCOMPARE(windowsTitled(PaletteCaptions::First).size(), 1);
    }

    // The palette is hidden while the desktop is copied, and the copy reads
    // whatever is on the screen: it stays hidden, and comes forward with the
    // copy.
    void duringACopyThePaletteComesForwardAfterIt()
    {
        Program first(environment(false));
        const QString palette = waitForPalette();
        QVERIFY(!palette.isEmpty());
        const QPoint copyButton = XDesktop::serverGeometry(palette.toULongLong()).topLeft() + QPoint(144 + 11, 8 + 11);
        // A later start that comes after the copy says nothing of it: tried
        // again until one comes during a copy.
        bool duringACopy = false;
        for (int attempt = 0; attempt < 5 && !duringACopy; ++attempt) {
            focusOther();
            QCOMPARE(XDesktop::moveTo(copyButton), 0);
            QCOMPARE(XDesktop::xdotool({ "click", "1" }), 0);
            QTRY_VERIFY(!isViewable(palette));
            QProcess later;
            QCOMPARE(endsSaying(later, environment(false)), QString());
            duringACopy = !isViewable(shownWindowTitled(Surface));
            // Asked before the surface each time: a palette seen on the
            // screen while the surface was not yet is one shown during the
            // copy, which shows the surface first.
            for (const QDeadlineTimer back(20000); duringACopy && !back.hasExpired();) {
                if (!isViewable(palette))
                    continue;
                QVERIFY2(isViewable(shownWindowTitled(Surface)), "the palette was shown during the copy");
                break;
            }
            QTRY_VERIFY(isViewable(palette));
            QTRY_COMPARE(activeWindow(), palette);
        }
        QVERIFY2(duringACopy, "no later start came during a copy");
    }

    // The session bus may let other users in; they cannot bring the palette
    // forward, the user's own programs can.
    void onlyTheUsersOwnProgramsAreAnswered()
    {
        if (::getuid() != 0)
            QSKIP("only root can call as another user");
        QTemporaryDir folder;
        const QString configuration = folder.filePath(QStringLiteral("bus.conf"));
        QFile own(m_busConfiguration);
        QFile open(configuration);
        QVERIFY(own.open(QIODevice::ReadOnly) && open.open(QIODevice::WriteOnly));
        open.write(own.readAll().replace("<allow own=\"*\"/>", "<allow own=\"*\"/>\n    <allow user=\"*\"/>"));
        open.close();
        const PrivateBus bus(configuration);
        QVERIFY2(!bus.address.isEmpty(), "the bus for every user did not start");
        QProcessEnvironment environment = this->environment(true);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        Program first(environment);
        const QString palette = waitForPalette();
        QVERIFY(!palette.isEmpty());
        const QString names = busCall(environment, {}, "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames");
        const QString service = QRegularExpression(QStringLiteral("io\\.github\\.gusharin\\.gusharin\\.Display_[0-9a-f]+"))
                                    .match(names).captured();
        QVERIFY2(!service.isEmpty(), qPrintable(names));
        const auto comeForward = [&](const QStringList& as) {
            return busCall(environment, as, "/io/github/gusharin/gusharin", "io.github.gusharin.gusharin.Instance.ComeForward",
                service, { "@a{sv} {}" });
        };

        focusOther();
        const QString refused = comeForward({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
        QVERIFY2(refused.contains("AccessDenied"), qPrintable(refused));
        QVERIFY(activeWindow() != palette);
        QCOMPARE(comeForward({}), QStringLiteral("()"));
        QTRY_COMPARE(activeWindow(), palette);
    }

private:
    void ways()
    {
        QTest::addColumn<bool>("onTheBus");
        QTest::newRow("session bus") << true;
        QTest::newRow("runtime folder") << false;
    }

    QProcessEnvironment environment(bool onTheBus) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            onTheBus ? m_bus.address : QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
        return environment;
    }

    // The palette's window once it is shown, or nothing.
    static QString waitForPalette()
    {
        QString palette;
        return QTest::qWaitFor([&palette] { return !(palette = shownWindowTitled(PaletteCaptions::First)).isEmpty(); }, 20000)
            ? palette
            : QString();
    }

    void focusOther()
    {
        const QString other = shownWindowTitled(QStringLiteral("xlogo"));
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("xdotool"), { "windowactivate", "--sync", other }).isEmpty()
                && activeWindow() == other,
            10000);
    }

    // Starts the program and returns what it said once it ended, or why it
    // did not end as a later start should.
    static QString endsSaying(QProcess& later, const QProcessEnvironment& environment)
    {
        later.setProcessEnvironment(environment);
        later.start(QStringLiteral(GUSHARIN_PROGRAM), {});
        if (!later.waitForFinished(20000)) {
            later.kill();
            later.waitForFinished();
            return QStringLiteral("the later start ran on");
        }
        const QString said = QString::fromUtf8(later.readAllStandardOutput() + later.readAllStandardError());
        if (later.exitStatus() != QProcess::NormalExit || later.exitCode() != 0)
            return QStringLiteral("the later start ended with status %1: %2").arg(later.exitCode()).arg(said);
        return said;
    }

    static QString busCall(const QProcessEnvironment& environment, QStringList command, const QString& path,
        const QString& method, const QString& destination = QStringLiteral("org.freedesktop.DBus"),
        const QStringList& arguments = {})
    {
        command << "gdbus" << "call" << "--session" << "--dest" << destination << "--object-path" << path << "--method"
                << method << arguments;
        QProcess call;
        call.setProcessEnvironment(environment);
        call.start(command.takeFirst(), command);
        call.waitForFinished(20000);
        return QString::fromUtf8(call.readAllStandardOutput() + call.readAllStandardError()).trimmed();
    }

    const QString m_busConfiguration = QStringLiteral(GUSHARIN_BUS_CONFIGURATION);
    const PrivateBus m_bus { m_busConfiguration };
    std::optional<QTemporaryDir> m_runtime;
    std::unique_ptr<QProcess> m_other;
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_second_start.moc"
