#include "tests/ReadWithin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <windows.h>

// The sound reader on what Windows alone may put in a sound's place:
// devices and pipes reached by name, and files another program holds. Each
// is refused at once, and none holds the reading thread up.
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);

// A pipe with its server waiting for a client, which a file's name can
// reach as a sound's folder can: opened, it would be read for ever.
class WaitingPipe {
public:
    WaitingPipe()
        : name(QStringLiteral("\\\\.\\pipe\\gusharin-%1").arg(GetCurrentProcessId()))
        , m_pipe(CreateNamedPipeW(reinterpret_cast<const wchar_t*>(name.utf16()), PIPE_ACCESS_OUTBOUND,
              PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr))
    {
    }
    ~WaitingPipe()
    {
        if (m_pipe != INVALID_HANDLE_VALUE)
            CloseHandle(m_pipe);
    }
    WaitingPipe(const WaitingPipe&) = delete;
    WaitingPipe& operator=(const WaitingPipe&) = delete;

    bool isOpen() const { return m_pipe != INVALID_HANDLE_VALUE; }

    const QString name;

private:
    const HANDLE m_pipe;
};

} // namespace

class TestOpenedFile : public QObject {
    Q_OBJECT

private slots:
    // Names that Windows gives to devices, and a pipe's, are no files. The
    // console opens only where the program has one; either way it is
    // refused at once.
    void devicesAndPipesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("refusals");
        const QStringList notAFile { QStringLiteral("is not a regular file") };
        QTest::newRow("the null device") << QStringLiteral("NUL") << notAFile;
        QTest::newRow("the console, by its name in a folder") << QDir::temp().filePath(QStringLiteral("CON"))
                                                              << (notAFile + QStringList { QStringLiteral("cannot be read: ") });
        QTest::newRow("a pipe") << QString() << notAFile;
    }

    void devicesAndPipesAreRefusedAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, refusals);
        WaitingPipe pipe;
        QVERIFY(pipe.isOpen());
        const Read read = readWithin(name.isEmpty() ? pipe.name : name);
        QVERIFY2(read.done, "the reader hangs");
        const auto refused = [&read](const QString& refusal) { return read.problem.startsWith(refusal); };
        QVERIFY2(std::any_of(refusals.begin(), refusals.end(), refused), qPrintable(read.problem));
    }

    // Another program may hold the file without letting it be read.
    void aFileHeldByAnotherProgramCannotBeRead()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bomb.wav"));
        QVERIFY(QFile::copy(Built + "/gun.wav", path));
        const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
            GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        const Read read = readWithin(path);
        CloseHandle(held);
        QVERIFY(read.done);
        QVERIFY2(read.problem.startsWith("cannot be read: "), qPrintable(read.problem));
    }
};

QTEST_GUILESS_MAIN(TestOpenedFile)
#include "tst_opened_file.moc"
