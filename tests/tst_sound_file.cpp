#include "SoundFileShapes.h"

#include "sound/SoundFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

// The sound reader on its own, on this system's files: every shape of file
// that the player may find in a sound's place is refused in one line, or
// read, and none holds the reading thread up.
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);

struct Read {
    bool done = false;
    QString problem;
    WaveSamples samples;
};

// Reads `path` on a thread of its own, as the player does, and gives up
// waiting for it after a few seconds: a reader that hangs fails the row
// instead of the whole suite.
Read readWithin(const QString& path)
{
    auto promise = std::make_shared<std::promise<Read>>();
    std::future<Read> answer = promise->get_future();
    std::thread([promise, path] {
        Read read { true, {}, {} };
        read.problem = readSoundFile(path, read.samples);
        promise->set_value(std::move(read));
    }).detach();
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return {};
    return answer.get();
}

#if defined(Q_OS_WIN)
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
#endif

} // namespace

class TestSoundFile : public QObject {
    Q_OBJECT

private slots:
    void everyShapeIsReadOrRefused_data()
    {
        QFile built(Built + "/gun.wav");
        QVERIFY(built.open(QIODevice::ReadOnly));
        SoundFileShapes::addRows(built.readAll());
    }

    void everyShapeIsReadOrRefused()
    {
        QFETCH(int, made);
        QFETCH(QByteArray, contents);
        QFETCH(qint64, size);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bomb.wav"));
        QVERIFY(SoundFileShapes::makeFile(path, SoundFileShapes::Made(made), contents, size));
        if (made == SoundFileShapes::Unreadable && QFile(path).open(QIODevice::ReadOnly))
            QSKIP("this user may read any file; the player's suite runs this row without that right");

        const Read read = readWithin(path);
        QVERIFY2(read.done, "the reader hangs");
        QCOMPARE(read.problem, problem);
        QCOMPARE(read.samples.data.isEmpty(), !problem.isEmpty());
    }

    // Paths are the system's own characters: UTF-16 on Windows, where a
    // path through an 8-bit code page loses these.
    void aFolderNamedInJapaneseIsRead()
    {
        QTemporaryDir top;
        const QString folder = top.filePath(QStringLiteral("ぐしゃりん の おと"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::copy(Built + "/gun.wav", folder + "/gun.wav"));
        const Read read = readWithin(folder + "/gun.wav");
        QVERIFY(read.done);
        QCOMPARE(read.problem, QString());
        QVERIFY(!read.samples.data.isEmpty());
    }

    void whatCannotBeOpenedIsSaidInTheSystemsWords()
    {
        QTemporaryDir folder;
        const Read read = readWithin(folder.filePath(QStringLiteral("none.wav")));
        QVERIFY(read.done);
        QVERIFY2(read.problem.startsWith("cannot be read: ") && read.problem.size() > 16, qPrintable(read.problem));
        QVERIFY2(read.problem.at(16).isLower() && !read.problem.endsWith('.'), qPrintable(read.problem));
    }

#if defined(Q_OS_WIN)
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
#endif
};

QTEST_GUILESS_MAIN(TestSoundFile)
#include "tst_sound_file.moc"
