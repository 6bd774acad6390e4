#include "InstanceWays.h"

#include "platform/SingleInstance.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <memory>

// The system's way of holding the program's place, used as the program uses
// it, in processes of the suite's own: this program started again as a
// first start that holds a name of the suite's own, and as later starts.
namespace {

// The programs started by a test, ended when it is over.
class Starts {
public:
    ~Starts()
    {
        for (const auto& start : m_started) {
            start->kill();
            start->waitForFinished();
        }
    }

    // This program as a first start (`--hold`) or a later one (`--start`)
    // of the program named `name`.
    QProcess& start(const QString& way, const QString& name, const QProcessEnvironment& environment)
    {
        auto& process = *m_started.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
            QStringList { way, name } + InstanceWays::platformArguments());
        return process;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_started;
};

// The lines a first start has written so far.
QStringList linesOf(QProcess& first)
{
    first.waitForReadyRead(100);
    QStringList lines = first.property("lines").toStringList();
    while (first.canReadLine())
        lines << QString::fromUtf8(first.readLine()).trimmed();
    first.setProperty("lines", lines);
    return lines;
}

const QString Asked = QStringLiteral("asked");

// What the first start hears of a later one.
QString askedWith(const QString& startupId, const QString& activationToken)
{
    return InstanceWays::heard(Asked, startupId, activationToken);
}

// The program's part, run by the child processes.
int runAsStart(int argc, char* argv[])
{
    const bool holds = qstrcmp(argv[1], "--hold") == 0;
    const QString name = QString::fromLocal8Bit(argv[2]);
    const WindowManager::UserStart start = WindowManager::thisStart();
    QGuiApplication application(argc, argv);
    SingleInstance instance(name, start);
    if (!holds)
        return int(instance.start());
    if (instance.start() != SingleInstance::Start::First)
        return 3;
    QObject::connect(&instance, &SingleInstance::forwardAsked, [](const WindowManager::UserStart& later) {
        const bool given = !later.startupId.isEmpty() || !later.activationToken.isEmpty();
        std::printf("%s\n", qPrintable(given ? askedWith(QString::fromUtf8(later.startupId),
                                               QString::fromUtf8(later.activationToken))
                                         : Asked));
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return application.exec();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void laterStartReachesTheFirst_data() { ways(); }

    void laterStartReachesTheFirst()
    {
        QFETCH(QProcessEnvironment, environment);
        Starts starts;
        QProcess& first = starts.start(QStringLiteral("--hold"), m_name, environment);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(first), QStringList { "first" }, 20000);
        QProcessEnvironment again = environment;
        again.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-1_TIME42"));
        again.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token-1"));

        QProcess& later = starts.start(QStringLiteral("--start"), m_name, again);

        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitCode(), int(SingleInstance::Start::HandedOn));
        QTRY_COMPARE(linesOf(first), QStringList({ "first", askedWith("launcher-1_TIME42", "token-1") }));
    }

    void laterStartsAtOnceAreAllAnswered_data() { ways(); }

    void laterStartsAtOnceAreAllAnswered()
    {
        QFETCH(QProcessEnvironment, environment);
        Starts starts;
        QProcess& first = starts.start(QStringLiteral("--hold"), m_name, environment);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(first), QStringList { "first" }, 20000);

        QList<QProcess*> later;
        for (int each = 0; each < 6; ++each)
            later << &starts.start(QStringLiteral("--start"), m_name, environment);

        for (QProcess* start : std::as_const(later)) {
            QVERIFY(start->waitForFinished(30000));
            QCOMPARE(start->exitCode(), int(SingleInstance::Start::HandedOn));
        }
        QTRY_COMPARE(linesOf(first).count(Asked), later.size());
    }

    void killedFirstLeavesThePlace_data() { ways(); }

    void killedFirstLeavesThePlace()
    {
        QFETCH(QProcessEnvironment, environment);
        Starts starts;
        QProcess& killed = starts.start(QStringLiteral("--hold"), m_name, environment);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(killed), QStringList { "first" }, 20000);
        killed.kill();
        QVERIFY(killed.waitForFinished());

        QProcess& next = starts.start(QStringLiteral("--hold"), m_name, environment);

        QTRY_COMPARE_WITH_TIMEOUT(linesOf(next), QStringList { "first" }, 20000);
        QProcess& later = starts.start(QStringLiteral("--start"), m_name, environment);
        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitCode(), int(SingleInstance::Start::HandedOn));
    }

private:
    // Each way this system has of holding the place, as the environment of
    // the starts.
    void ways() { m_ways.addRows(); }

    // A name of the suite's own, which the program's starts never meet.
    const QString m_name = QStringLiteral("io.github.gusharin.test%1").arg(QCoreApplication::applicationPid());
    const InstanceWays m_ways;
};

int main(int argc, char* argv[])
{
    if (argc >= 3 && (qstrcmp(argv[1], "--hold") == 0 || qstrcmp(argv[1], "--start") == 0))
        return runAsStart(argc, argv);
    QCoreApplication application(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
