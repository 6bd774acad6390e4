#include "PlayFixture.h"
#include "XDesktop.h"

#include "platform/Screen.h"
#include "platform/Session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

// Runs on a headless sway desktop (wayland-session.sh) with the windows on
// XWayland: the copy, read through the desktop portal, must show the
// desktop as grim reads it, pixel for pixel outside the palette, and leave no
// screenshot file anywhere.
namespace {

QImage grim()
{
    const QString file = QDir::temp().filePath(QStringLiteral("truth.png"));
    XDesktop::run(QStringLiteral("grim"), { file });
    QImage truth(file);
    QFile::remove(file);
    return truth.convertToFormat(QImage::Format_RGB32);
}

// Every file below the folder, by its path.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        files << entry.filePath();
        if (entry.isDir() && !entry.isSymLink())
            files << filesBelow(entry.filePath());
    }
    return files;
}

QStringList filesAnywhere()
{
    return filesBelow(QDir::tempPath()) + filesBelow(QDir::homePath());
}

QRect rectangle(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
        rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

// The X window's place with the frame that sway draws around it, as sway
// tells it: its borders, and its title bar above them; the client area alone
// where sway has no node for it.
QRect framed(WId window)
{
    std::function<QRect(const QJsonObject&)> find = [&](const QJsonObject& node) -> QRect {
        if (node.value(QStringLiteral("window")).toInteger() == qint64(window)) {
            const QRect bordered = rectangle(node.value(QStringLiteral("rect")));
            const int title = rectangle(node.value(QStringLiteral("deco_rect"))).height();
            return bordered.adjusted(0, -title, 0, 0);
        }
        for (const char* children : { "nodes", "floating_nodes" })
            for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                if (const QRect found = find(child.toObject()); !found.isNull())
                    return found;
        return {};
    };
    const QJsonDocument tree = QJsonDocument::fromJson(XDesktop::run(QStringLiteral("swaymsg"), { "-r", "-t", "get_tree" }).toUtf8());
    const QRect found = find(tree.object());
    return found.isNull() ? XDesktop::serverGeometry(window) : found;
}

// How many pixels differ, counted inside or outside a rectangle.
int differing(const QImage& a, const QImage& b, const QRect& rectangle, bool inside)
{
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            differing += rectangle.contains(x, y) == inside && (a.pixel(x, y) & RGB_MASK) != (b.pixel(x, y) & RGB_MASK);
    return differing;
}

int differingOutside(const QImage& a, const QImage& b, const QRect& left)
{
    return differing(a, b, left, false);
}

} // namespace

class TestWaylandCopy : public QObject {
    Q_OBJECT

private slots:
    void theWindowsRunOnXWayland()
    {
        QCOMPARE(QGuiApplication::platformName(), "xcb");
    }

    void theCopyShowsTheDesktop()
    {
        const QImage desktop = grim();
        QVERIFY(!desktop.isNull());
        const QStringList filesBefore = filesAnywhere();
        TFrmDeskTop::setSettleTime(std::chrono::milliseconds(1000));
        TFrmDeskTop::setScreenReader(readScreen);
        TMenuForm palette;
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));

        palette.BTNLoadClick();
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        QCoreApplication::processEvents();

        // The surface is drawn once the compositor has shown it, and the
        // palette over it: until then the desktop may show as it was.
        QImage shown;
        // sway places the palette where it likes, whatever Qt believes, and
        // may frame it.
        QRect palettePlace;
        const bool shownInTime = QTest::qWaitFor([&] {
            palettePlace = framed(palette.winId());
            return differingOutside(shown = grim(), desktop, palettePlace) == 0
                && differing(shown, desktop, palettePlace, true) > palettePlace.width() * palettePlace.height() / 2;
        }, 5000);
        if (const QString folder = qEnvironmentVariable("GUSHARIN_TEST_SHOTS"); !folder.isEmpty()) {
            desktop.save(folder + "/desktop.png");
            shown.save(folder + "/shown.png");
        }
        QVERIFY2(differingOutside(shown, desktop, palettePlace) == 0,
            qPrintable(QStringLiteral("%1 pixels differ outside the palette at %2, %3")
                                      .arg(differingOutside(shown, desktop, palettePlace))
                                      .arg(palettePlace.x())
                                      .arg(palettePlace.y())));
        // The surface takes the focus on XWayland; the palette stays above it.
        QVERIFY2(shownInTime,
            qPrintable(QStringLiteral("only %1 pixels of the palette show")
                           .arg(differing(shown, desktop, palettePlace, true))));
        // The portal's services keep files of their own; no picture may stay.
        QStringList pictures = filesAnywhere();
        pictures.removeIf([&](const QString& file) { return filesBefore.contains(file) || QImageReader::imageFormat(file).isEmpty(); });
        QCOMPARE(pictures, QStringList());
    }

    // The copy beyond its settle wait (hide, ask, read, decode, crop, show)
    // against grim reading the same screen, each the median of five.
    void copyAgainstGrim()
    {
        TFrmDeskTop::setSettleTime(std::chrono::milliseconds(1000));
        TFrmDeskTop::setScreenReader(readScreen);
        TMenuForm palette;
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        std::vector<qint64> copies;
        std::vector<qint64> grims;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            palette.BTNLoadClick();
            copies.push_back(clock.elapsed() - 1000);
            clock.restart();
            grim();
            grims.push_back(clock.elapsed());
        }
        std::ranges::sort(copies);
        std::ranges::sort(grims);
        std::printf("the copy beyond its settle wait: %lld ms; grim: %lld ms; ratio %.2f\n", copies[2], grims[2],
            static_cast<double>(copies[2]) / static_cast<double>(grims[2]));
    }
};

// The windows go where the program puts them.
int main(int argc, char* argv[])
{
    chooseWindowSystem();
    QApplication application(argc, argv);
    TestWaylandCopy test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wayland_copy.moc"
