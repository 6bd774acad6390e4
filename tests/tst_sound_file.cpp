#include "ReadWithin.h"
#include "SoundFileShapes.h"

#include <QTemporaryDir>
#include <QTest>

// The sound reader on its own, on this system's files: every shape of file
// that the player may find in a sound's place is refused in one line, or
// read, and none holds the reading thread up.
namespace {

const QString Built = QStringLiteral(GUSHARIN_SOUND_FOLDER);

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

};

QTEST_GUILESS_MAIN(TestSoundFile)
#include "tst_sound_file.moc"
