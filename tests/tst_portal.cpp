/*
 * Checks desktop copies made through the desktop portal, with FakePortal giving the answer, the
 * delay and the file that a test chooses. The tests install readScreenThroughPortal as the screen
 * reader, so one BTNLoadClick() runs the whole way from palette to bus and back. They then look at
 * the line said, the surface's picture and the folder the screenshot was written to. Reader and
 * Busy are shared by the process, so cleanup() resets both.
 */
#include "FakePortal.h"
#include "PlayFixture.h"
#include "RecordedSounds.h"
#include "SaidLines.h"

#include "components/TSpeedButton.h"
#include "platform/linux/PortalScreenshot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QVERIFY returns without a value and so cannot be used in a function that returns bytes;
    // qFatal ends the run instead.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        qFatal("the picture cannot be made a PNG");
    return bytes;
}

QSize desktopSize()
{
    // The virtual geometry spans all screens of the desktop, not just the primary one.
    return QGuiApplication::primaryScreen()->virtualGeometry().size();
}

// What the surface shows of a desktop drawn by FakePortal::colourAt.
QImage desktopUnder(const QRect& area)
{
    // Pixel (0, 0) of the result is the desktop's pixel at the area's corner: for an area at (30,
    // 40) it is colourAt(30, 40).
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, FakePortal::colourAt(area.x() + x, area.y() + y));
    return image;
}

QRect surfaceArea()
{
    return QRect(FrmDeskTop->ImageDeskTop->mapToGlobal(QPoint(0, 0)), FrmDeskTop->picture().size());
}

// The surface's colour before the portal is asked. The failure rows expect every pixel to have it
// still.
const QRgb Before = Pixels::White;

} // namespace

// Test data columns are stored by meta type, so addColumn and QFETCH need this type declared.
Q_DECLARE_METATYPE(FakePortal::Answer)

// The desktop portal's every answer, from a portal of our own on the private
// session bus this suite runs on: the line the user reads, both windows back,
// and no screenshot file left behind.
class TestPortal : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
    }

    void cleanup()
    {
        // The portal ends with its test, so the next fixture must not start with a reader that
        // still asks for it.
        Surfaces::setScreenReader(flatScreen(Pixels::White));
        Busy = false;
    }

    void everyAnswer_data()
    {
        QTest::addColumn<FakePortal::Answer>("answer");
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<QString>("line");
        const QByteArray picture = png(FakePortal::desktop(desktopSize(), 1));
        const QString unreadable = "the desktop could not be copied: the screenshot file could not be read.";

        // The values are the response code, the delay in milliseconds, whether the reply comes on
        // another handle, and the file's content. A fifth, given in one row only, says whether
        // screenshots are offered.
        QTest::newRow("the picture") << FakePortal::Answer { 0, 0, false, picture } << true << QString();
        // The larger file must end up as the same picture as at scale 1, since both rows are
        // compared with the same desktop.
        QTest::newRow("the picture at scale 2")
            << FakePortal::Answer { 0, 0, false, png(FakePortal::desktop(desktopSize(), 2)) } << true << QString();
        // 400 ms is late but still within the 800 ms that everyAnswer() waits; the row with 1500
        // ms is past it.
        QTest::newRow("the picture, late") << FakePortal::Answer { 0, 400, false, picture } << true << QString();
        QTest::newRow("the picture on another handle") << FakePortal::Answer { 0, 0, true, picture } << true << QString();
        QTest::newRow("refused") << FakePortal::Answer { 1, 0, false, {} } << true
                                 << "the desktop could not be copied: the desktop refused or cancelled the screenshot.";
        QTest::newRow("failed") << FakePortal::Answer { 2, 0, false, {} } << true
                                << "the desktop could not be copied: the desktop's screenshot service failed.";
        // The 0.8 s in this line comes from the 800 ms given to the reader in everyAnswer(), so
        // the two must change together.
        const QString noAnswer = "the desktop could not be copied: the desktop portal did not answer within 0.8 s.";
        QTest::newRow("no answer") << FakePortal::Answer { -1, 0, false, {} } << true << noAnswer;
        QTest::newRow("the picture after the wait") << FakePortal::Answer { 0, 1500, false, picture } << true << noAnswer;
        QTest::newRow("not a PNG") << FakePortal::Answer { 0, 0, false, "GIF89a, or so it says" } << true << unreadable;
        QTest::newRow("an empty file") << FakePortal::Answer { 0, 0, false, "" } << true << unreadable;
        QTest::newRow("no file") << FakePortal::Answer { 0, 0, false, {} } << true << unreadable;
        QTest::newRow("no Screenshot interface") << FakePortal::Answer { 0, 0, false, picture, false } << true
                                                 << "the desktop could not be copied: this desktop offers no screenshot portal "
                                                    "(xdg-desktop-portal-gnome, -kde, or -wlr with -gtk provide one).";
        QTest::newRow("no portal") << FakePortal::Answer {} << false
                                   << "the desktop could not be copied: no desktop portal is running.";
    }

    void everyAnswer()
    {
        QFETCH(FakePortal::Answer, answer);
        QFETCH(bool, portalRuns);
        QFETCH(QString, line);
        RecordedSounds recorded;
        // Built before the portal reader is installed, so the fixture starts out with the plain
        // white screen.
        PlayFixture play;
        std::unique_ptr<FakePortal> portal;
        if (portalRuns)
            portal = std::make_unique<FakePortal>(answer, m_folder.path());
        Surfaces::setScreenReader([](const std::vector<ScreenPart>& parts) {
            return readScreenThroughPortal(parts, std::chrono::milliseconds(800));
        });

        SaidLines said;
        play.palette->BTNLoadClick();
        // An empty line in the table means that nothing at all may be said.
        QCOMPARE(said.lines, line.isEmpty() ? QStringList() : QStringList { line });
        QVERIFY(FrmDeskTop->isVisible());
        QVERIFY(play.palette->isVisible());
        // Whenever the desktop answers, even after the program stopped
        // waiting, the file it wrote is gone.
        if (portal && answer.offersScreenshots && answer.response >= 0)
            QTRY_VERIFY(portal->answered);
        // Polled, because in the row answering after 1500 ms the file is written and removed only
        // after the copy has given up.
        QTRY_COMPARE(QDir(m_folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        if (line.isEmpty())
            COMPARE_PICTURE(play.picture().image(), desktopUnder(surfaceArea()));
        else
            QCOMPARE(Pixels::countOf(play.picture().image(), Before), play.picture().image().width() * play.picture().image().height());
    }

    // While the desktop answers events run: whatever comes meanwhile must
    // neither touch a surface that has gone nor leave the file behind.
    void arrivingWhileTheDesktopAnswers_data()
    {
        QTest::addColumn<QString>("arriving");
        QTest::newRow("the end command") << "end";
        QTest::newRow("a second copy") << "copy";
        QTest::newRow("a hammer blow") << "hammer";
    }

    void arrivingWhileTheDesktopAnswers()
    {
        QFETCH(QString, arriving);
        RecordedSounds recorded;
        PlayFixture play;
        // Taken now because the end command clears FrmDeskTop, while the pointer still tells when
        // the surface is destroyed.
        const QPointer<TFrmDeskTop> surface = FrmDeskTop;
        // The 300 ms before the answer keep the copy waiting while the arriving event is handled.
        FakePortal portal({ 0, 300, false, png(FakePortal::desktop(desktopSize(), 1)) }, m_folder.path());
        Surfaces::setScreenReader([](const std::vector<ScreenPart>& parts) { return readScreenThroughPortal(parts); });
        QTest::mouseClick(play.palette->BTNHammer, Qt::LeftButton);
        // Runs inside the outer BTNLoadClick(), at the moment the portal has been asked, so the
        // command or press meets a copy that is under way.
        connect(&portal, &FakePortal::asked, this, [&] {
            if (arriving == "end")
                play.palette->BTNEndClick();
            else if (arriving == "copy")
                play.palette->BTNLoadClick();
            else
                QTest::mousePress(surface->ImageDeskTop, Qt::LeftButton, {}, QPoint(50, 50));
        });
        QSignalSpy closed(play.palette.get(), &TMenuForm::closed);

        play.palette->BTNLoadClick();

        // One call even in the "copy" row: the second copy must not send a request of its own.
        QCOMPARE(portal.calls, 1);
        // Compared at once, not polled: the file must be gone by the time the click returns.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        if (arriving == "end") {
            QCOMPARE(closed.count(), 1);
            QCOMPARE(FrmDeskTop, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(surface.isNull());
            return;
        }
        // The copy came after whatever arrived, and replaced it.
        QVERIFY(FrmDeskTop->isVisible());
        COMPARE_PICTURE(play.picture().image(), desktopUnder(surfaceArea()));
    }

    void withoutASessionBusNoPortalIsRunning()
    {
        // The other tests need a session bus and this one needs its absence, so it runs only in a
        // process started with this variable set.
        if (!qEnvironmentVariableIsSet("GUSHARIN_TEST_WITHOUT_BUS"))
            QSKIP("runs in the suite's own process without a session bus");
        // Calls the reader directly with one part and gets one read back. Its failure is the bare
        // reason, without the opening words and full stop that the user sees in the "no portal"
        // row.
        const std::vector<ScreenRead> reads = readScreenThroughPortal({ { QGuiApplication::primaryScreen(), QRect(0, 0, 10, 10) } });
        QCOMPARE(reads.size(), 1u);
        QVERIFY(reads[0].image.isNull());
        QCOMPARE(reads[0].failure, "no desktop portal is running");
    }

private:
    // One folder serves all rows, so each must leave it empty for the next; it is removed along
    // with the test object.
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestPortal)
#include "tst_portal.moc"
