#include "PlayFixture.h"
#include "ToolButtonsLookup.h"
#include "XDesktop.h"

#include "components/TSpeedButton.h"
#include "platform/Screen.h"
#include "platform/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// Runs on a headless sway desktop (wayland-session.sh) with the windows on
// XWayland: the copy, read through the desktop portal, must show the
// desktop as grim reads it, pixel for pixel outside the palette, and leave no
// screenshot file anywhere; and the palette must stay above the picture, and
// where the user put it, whatever the user does through sway's own seat.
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

// Every file the session may write, but the screenshots the suite keeps.
QStringList filesAnywhere()
{
    QStringList files = filesBelow(QDir::tempPath()) + filesBelow(QDir::homePath());
    if (const QString shots = qEnvironmentVariable("GUSHARIN_TEST_SHOTS"); !shots.isEmpty())
        files.removeIf([&](const QString& file) { return file.startsWith(shots + '/'); });
    return files;
}

QRect rectangle(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
        rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

// sway's node of the X window, or an empty object where it has none.
QJsonObject swayNode(WId window)
{
    std::function<QJsonObject(const QJsonObject&)> find = [&](const QJsonObject& node) -> QJsonObject {
        if (node.value(QStringLiteral("window")).toInteger() == qint64(window))
            return node;
        for (const char* children : { "nodes", "floating_nodes" })
            for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                if (const QJsonObject found = find(child.toObject()); !found.isEmpty())
                    return found;
        return {};
    };
    const QJsonDocument tree = QJsonDocument::fromJson(XDesktop::run(QStringLiteral("swaymsg"), { "-r", "-t", "get_tree" }).toUtf8());
    return find(tree.object());
}

// What sway shows at `at`: each visible window there, by its name, with its
// place and whether it fills the screen; for a failure to say.
QString swayWindowsAt(QPoint at)
{
    QStringList found;
    std::function<void(const QJsonObject&)> look = [&](const QJsonObject& node) {
        const QRect place = rectangle(node.value(QStringLiteral("rect")));
        if (node.value(QStringLiteral("visible")).toBool() && place.contains(at)) {
            found << QStringLiteral("\"%1\" at %2,%3 %4x%5%6")
                         .arg(node.value(QStringLiteral("name")).toString())
                         .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                         .arg(node.value(QStringLiteral("fullscreen_mode")).toInt() ? QStringLiteral(", full screen") : QString());
        }
        for (const char* children : { "nodes", "floating_nodes" })
            for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                look(child.toObject());
    };
    look(QJsonDocument::fromJson(XDesktop::run(QStringLiteral("swaymsg"), { "-r", "-t", "get_tree" }).toUtf8()).object());
    return QStringLiteral("sway shows there: ") + (found.isEmpty() ? QStringLiteral("no window") : found.join(QStringLiteral("; ")));
}

// sway's outputs, each with its place in the layout and its scale.
struct Output {
    QString name;
    QRect place;
    qreal scale = 1;
};

QList<Output> swayOutputs()
{
    QList<Output> outputs;
    const QJsonDocument list = QJsonDocument::fromJson(XDesktop::run(QStringLiteral("swaymsg"), { "-r", "-t", "get_outputs" }).toUtf8());
    for (const QJsonValue output : list.array()) {
        const QJsonObject o = output.toObject();
        outputs.push_back({ o.value(QStringLiteral("name")).toString(), rectangle(o.value(QStringLiteral("rect"))),
            o.value(QStringLiteral("scale")).toDouble(1) });
    }
    return outputs;
}

// A rectangle of sway's layout in grim's picture of the whole layout, which
// grim takes at the largest scale of its outputs.
QRect inShot(const QRect& place, qreal shotScale)
{
    return QRect(QPointF(QPointF(place.topLeft()) * shotScale).toPoint(), QSizeF(QSizeF(place.size()) * shotScale).toSize());
}

// The X window's place with the frame that sway draws around it, as sway
// tells it: its borders, and its title bar above them; the client area alone
// where sway has no node for it.
QRect framed(WId window)
{
    const QJsonObject node = swayNode(window);
    if (node.isEmpty())
        return XDesktop::serverGeometry(window);
    const QRect bordered = rectangle(node.value(QStringLiteral("rect")));
    const int title = rectangle(node.value(QStringLiteral("deco_rect"))).height();
    return bordered.adjusted(0, -title, 0, 0);
}

// Moves the window as sway's own keys do, with sway's command.
bool moveWithSway(WId window, QPoint to)
{
    const qint64 node = swayNode(window).value(QStringLiteral("id")).toInteger();
    const QString said = XDesktop::run(QStringLiteral("swaymsg"),
        { QStringLiteral("[con_id=%1]").arg(node), "move", "position", QString::number(to.x()), QString::number(to.y()) });
    return said.contains(QLatin1String("\"success\": true"));
}

// The pointer of sway's seat, as a user's mouse is: sway decides what each
// press focuses and raises before the program hears of it.
class SeatPointer {
public:
    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/virtual_pointer"); }

    explicit SeatPointer(QSize layout)
    {
        m_process.start(program(), { QString::number(layout.width()), QString::number(layout.height()) });
        m_process.setReadChannel(QProcess::StandardOutput);
    }

    ~SeatPointer()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }

    bool click(QPoint at) { return moveTo(at) && send({ "press", "release" }); }

    // There, and the X server's pointer with it, as a hand comes to rest
    // before it clicks: from a few pixels away, as a hand does. A pointer
    // that jumps into another X window and presses at once is reported by
    // XWayland pressed at the window's left edge. A hand that does not find
    // the pointer there moves it again: sway may pass over the first motion
    // of a pointer it has only just added to its seat.
    bool moveTo(QPoint at)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!send({ move(at - QPoint(0, 5)), move(at) }))
                return false;
            if (QTest::qWaitFor([&] { return QCursor::pos() == at; }, 5000))
                return true;
        }
        m_failure = QStringLiteral("the X server's pointer is at %1,%2, not at %3,%4")
                        .arg(QCursor::pos().x()).arg(QCursor::pos().y()).arg(at.x()).arg(at.y());
        return false;
    }

    // Why the last command failed.
    QString failure() const { return m_failure; }

    // Pressed at the first point, through every point to the last, released.
    bool drag(const std::vector<QPoint>& through)
    {
        if (!moveTo(through.front()))
            return false;
        QStringList commands { "press" };
        for (const QPoint& point : through)
            commands << move(point);
        commands << "release";
        return send(commands);
    }

private:
    static QString move(QPoint at) { return QStringLiteral("move %1 %2").arg(at.x()).arg(at.y()); }

    // Each command, once sway has taken it.
    bool send(const QStringList& commands)
    {
        for (const QString& command : commands) {
            m_process.write((command + '\n').toUtf8());
            while (!m_process.canReadLine()) {
                if (!m_process.waitForReadyRead(10000)) {
                    m_failure = QStringLiteral("the virtual pointer did not answer \"%1\" (%2): %3")
                                    .arg(command, m_process.errorString(),
                                        QString::fromLocal8Bit(m_process.readAllStandardError()));
                    return false;
                }
            }
            if (const QByteArray answer = m_process.readLine(); answer != "done\n") {
                m_failure = QStringLiteral("the virtual pointer answered \"%1\" with %2")
                                .arg(command, QString::fromLocal8Bit(answer));
                return false;
            }
        }
        return true;
    }

    QProcess m_process;
    QString m_failure;
};

// How many of the palette's own pixels grim sees where the X server has its
// client area: all of them while nothing covers it.
int paletteShown(TMenuForm& palette)
{
    const QImage own = palette.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place = XDesktop::serverGeometry(palette.winId());
    const QImage screen = grim().copy(place);
    int shown = 0;
    for (int y = 0; y < std::min(own.height(), screen.height()); ++y)
        for (int x = 0; x < std::min(own.width(), screen.width()); ++x)
            shown += (own.pixel(x, y) & RGB_MASK) == (screen.pixel(x, y) & RGB_MASK);
    return shown;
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

// How many pixels differ outside all of the rectangles.
int differingOutsideAll(const QImage& a, const QImage& b, const std::vector<QRect>& left)
{
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            differing += std::ranges::none_of(left, [&](const QRect& r) { return r.contains(x, y); })
                && (a.pixel(x, y) & RGB_MASK) != (b.pixel(x, y) & RGB_MASK);
    return differing;
}

} // namespace

class TestWaylandCopy : public QObject {
    Q_OBJECT

    // One pointer for the whole suite, as a user has one mouse: with each
    // row's own, sway's seat lost its only pointer between rows, XWayland
    // took its pointer device away and made a new one, and what the new
    // one did first was now and then lost on a busy machine.
    SeatPointer& seatPointer()
    {
        if (!m_pointer)
            m_pointer = std::make_unique<SeatPointer>(QGuiApplication::primaryScreen()->geometry().size());
        return *m_pointer;
    }

    std::unique_ptr<SeatPointer> m_pointer;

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
        Surfaces::setSettleTime(std::chrono::milliseconds(1000));
        Surfaces::setScreenReader(readScreen);
        TMenuForm palette;
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));

        palette.BTNLoadClick();
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        QCoreApplication::processEvents();

        // grim reads every output, at the largest scale among them. Where all
        // have one scale, the copy shows pixel for pixel on each. Where the
        // scales differ, grim enlarges the smaller outputs smoothly, in its
        // picture and in the desktop portal's, and sway shows the X windows,
        // which all have one scale, enlarged on the larger: there the copy is
        // as close as those pictures let it come, which is said.
        const QList<Output> outputs = swayOutputs();
        QRect layout;
        for (const Output& output : outputs)
            layout |= output.place;
        const qreal shotScale = qreal(desktop.width()) / layout.width();
        const bool oneScale = std::ranges::all_of(outputs, [&](const Output& o) { return o.scale == outputs.front().scale; });
        const auto differingOn = [&](const Output& output, const QImage& shown, const QRect& palette) {
            const QRect place = inShot(output.place, shotScale);
            return differingOutside(shown.copy(place), desktop.copy(place), palette.translated(-place.topLeft()));
        };
        const auto differingAll = [&](const QImage& shown, const QRect& palette) {
            int differing = 0;
            for (const Output& output : outputs)
                differing += differingOn(output, shown, palette);
            return differing;
        };
        // Each output has its surface over it, and only one.
        const auto eachOutputCovered = [&] {
            QList<QRect> covered;
            for (const TFrmDeskTop* surface : palette.surfaces().all())
                covered.push_back(XDesktop::serverGeometry(surface->winId()));
            return std::ranges::all_of(outputs, [&](const Output& o) { return covered.count(o.place) == 1; });
        };

        // The surfaces are drawn once the compositor has shown them, and the
        // palette over them: until then the desktop may show as it was.
        QImage shown;
        // sway places the palette where it likes, whatever Qt believes, and
        // may frame it.
        QRect palettePlace;
        const bool shownInTime = QTest::qWaitFor([&] {
            palettePlace = inShot(framed(palette.winId()), shotScale);
            shown = grim();
            return (!oneScale || differingAll(shown, palettePlace) == 0) && eachOutputCovered()
                && differing(shown, desktop, palettePlace, true) > palettePlace.width() * palettePlace.height() / 2;
        }, 5000);
        if (const QString folder = qEnvironmentVariable("GUSHARIN_TEST_SHOTS"); !folder.isEmpty()) {
            desktop.save(folder + "/desktop.png");
            shown.save(folder + "/shown.png");
        }
        if (oneScale) {
            QVERIFY2(differingAll(shown, palettePlace) == 0,
                qPrintable(QStringLiteral("%1 pixels differ outside the palette at %2, %3")
                                          .arg(differingAll(shown, palettePlace))
                                          .arg(palettePlace.x())
                                          .arg(palettePlace.y())));
        } else {
            for (const Output& output : outputs) {
                const QRect place = inShot(output.place, shotScale);
                const int differs = differingOn(output, shown, palettePlace);
                std::printf("%s at scale %g among outputs of other scales: %d of %d pixels differ (%.1f %%)\n",
                    qPrintable(output.name), output.scale, differs, place.width() * place.height(),
                    100.0 * differs / (place.width() * place.height()));
            }
        }
        QVERIFY(eachOutputCovered());
        // The surface takes the focus on XWayland; the palette stays above it.
        QVERIFY2(shownInTime,
            qPrintable(QStringLiteral("only %1 pixels of the palette show")
                           .arg(differing(shown, desktop, palettePlace, true))));
        // The portal's services keep files of their own; no picture may stay.
        QStringList pictures = filesAnywhere();
        pictures.removeIf([&](const QString& file) { return filesBefore.contains(file) || QImageReader::imageFormat(file).isEmpty(); });
        QCOMPARE(pictures, QStringList());
    }

    void thePaletteStaysAboveAndInPlace_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("a click with no tool") << QString() << false;
        QTest::newRow("crayon") << "crayon" << true;
        QTest::newRow("bomb") << "bomb" << false;
        QTest::newRow("gas") << "gas" << false;
        QTest::newRow("knife") << "knife" << true;
        QTest::newRow("hammer") << "hammer" << false;
        QTest::newRow("gun") << "gun" << true;
    }

    // Clicked or dragged on through sway's seat, which focuses the surface
    // and may lift it; then moved with sway's own command, and copied again.
    void thePaletteStaysAboveAndInPlace()
    {
        QFETCH(QString, tool);
        QFETCH(bool, dragged);
        if (!QFileInfo::exists(SeatPointer::program()))
            QSKIP("no virtual pointer was built beside the suite: Wayland's client library (libwayland-dev) is missing");
        Surfaces::setSettleTime(std::chrono::milliseconds(300));
        Surfaces::setScreenReader(readScreen);
        TMenuForm palette;
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        const QString shots = qEnvironmentVariable("GUSHARIN_TEST_SHOTS");
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const auto shoot = [&](const char* name) {
            if (!shots.isEmpty())
                grim().save(QStringLiteral("%1/%2-%3.png").arg(shots, row, QLatin1String(name)));
        };
        const int pixels = palette.width() * palette.height();
        const auto onTop = [&] { return QTest::qWaitFor([&] { return paletteShown(palette) > pixels * 9 / 10; }, 5000); };
        const auto shown = [&] { return QStringLiteral("%1 of the palette's %2 pixels show").arg(paletteShown(palette)).arg(pixels); };
        QTRY_VERIFY(!swayNode(palette.winId()).isEmpty());
        const QRect placed = framed(palette.winId());
        palette.BTNLoadClick();
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        // As the user sees it before clicking: the picture on the screen, and
        // the palette over it where it was.
        QTRY_VERIFY(!swayNode(FrmDeskTop->winId()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(framed(palette.winId()), placed, 5000);
        QVERIFY2(onTop(), qPrintable(shown()));
        // And the picture where sway has the surface, the whole of it: sway
        // 1.10 could draw it half the screen down and right, over black, and
        // the pointer then reached nothing over the rest. sway draws its
        // pointer (once the suite has one) into what grim reads.
        const auto pictureShown = [&] {
            const QRect cursor(QCursor::pos() - QPoint(16, 16), QSize(64, 64));
            return differingOutsideAll(grim(), FrmDeskTop->picture().image(), { framed(palette.winId()), cursor });
        };
        QTRY_COMPARE_WITH_TIMEOUT(pictureShown(), 0, 5000);

        SeatPointer& pointer = seatPointer();
        // The tool is chosen as the palette's own click: what this row is
        // about is what sway does with the picture's clicks. Through the
        // seat, a button's click was now and then lost on a busy machine.
        if (!tool.isEmpty()) {
            TSpeedButton* button = buttonOf(palette, tool);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(button->Down());
        }
        // Over the picture, away from the palette wherever sway put it.
        const QRect picture = FrmDeskTop->geometry();
        const QPoint at(placed.center().x() < picture.center().x() ? picture.right() - 400 : picture.left() + 400,
            picture.center().y());
        const Canvas& canvas = FrmDeskTop->picture();
        const QImage before = canvas.image();
        const auto why = [&] { return QStringLiteral("%1; %2").arg(pointer.failure(), swayWindowsAt(at)); };
        if (dragged)
            QVERIFY2(pointer.drag({ at, at + QPoint(20, 10), at + QPoint(60, 30), at + QPoint(100, 50) }), qPrintable(why()));
        else
            QVERIFY2(pointer.click(at), qPrintable(why()));
        // The surface kept the pointer's events: the tool drew there, and
        // the screen shows what it drew, once the pointer is out of the way.
        if (!tool.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!Busy && canvas.image() != before, 20000);
            const QRect around = QRect(at, at + QPoint(100, 50)).adjusted(-60, -60, 60, 60);
            QVERIFY(differing(canvas.image(), before, around, true) > 0);
            QVERIFY2(pointer.moveTo(picture.bottomRight() - QPoint(10, 10)), qPrintable(pointer.failure()));
            QTRY_COMPARE(differing(grim(), canvas.image(), around, true), 0);
        }
        shoot("used");
        QVERIFY2(onTop(), qPrintable(shown()));
        QCOMPARE(framed(palette.winId()), placed);

        const QPoint elsewhere(placed.center().x() < picture.center().x() ? 1500 : 200, 230);
        QVERIFY(moveWithSway(palette.winId(), elsewhere));
        QTRY_COMPARE(framed(palette.winId()).x(), elsewhere.x());
        const QRect moved = framed(palette.winId());
        palette.BTNLoadClick();
        shoot("copied-again");
        QTRY_COMPARE_WITH_TIMEOUT(framed(palette.winId()), moved, 5000);
        QVERIFY2(onTop(), qPrintable(shown()));
    }

    // The copy beyond its settle wait (hide, ask, read, decode, crop, show)
    // against grim reading the same screen, each the median of five.
    void copyAgainstGrim()
    {
        Surfaces::setSettleTime(std::chrono::milliseconds(1000));
        Surfaces::setScreenReader(readScreen);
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
