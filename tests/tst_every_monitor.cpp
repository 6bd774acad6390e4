#include "PlayFixture.h"
#include "ToolButtonsLookup.h"

#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"
#include "platform/ScreenGeometry.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>
#include <private/qhighdpiscaling_p.h>

#include <map>

// The monitors as a list given to the program, on Qt's offscreen platform:
// each with its place and size in device pixels, its scale, and a colour that
// its part of the desktop shows. The platform takes a new list while the
// program runs, as a desktop where monitors come and go.
namespace {

struct Monitor {
    QString name;
    QRect device;
    qreal scale = 1;
    QRgb colour = Pixels::White;
};

using Monitors = QList<Monitor>;

QJsonObject configurationOf(const Monitors& monitors)
{
    QJsonArray screens;
    for (const Monitor& monitor : monitors) {
        screens.append(QJsonObject { { "name", monitor.name }, { "x", monitor.device.x() }, { "y", monitor.device.y() },
            { "width", monitor.device.width() }, { "height", monitor.device.height() }, { "logicalDpi", 96 },
            { "logicalBaseDpi", 96 }, { "dpr", 1 } });
    }
    return QJsonObject { { "screens", screens } };
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// The first in the list is the primary. Each monitor is scaled as Qt scales
// a screen on X11 and Windows: its corner stays where its device pixels are.
void plugIn(const Monitors& monitors)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto setConfiguration = reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(setConfiguration);
    setConfiguration(configurationOf(monitors), native);
    for (const Monitor& monitor : monitors) {
        QScreen* screen = screenNamed(monitor.name);
        QVERIFY(screen);
        QHighDpiScaling::setScreenFactor(screen, monitor.scale);
    }
    if (QScreen* primary = screenNamed(monitors.front().name); primary != QGuiApplication::primaryScreen())
        QWindowSystemInterface::handlePrimaryScreenChanged(primary->handle());
    QCOMPARE(QGuiApplication::screens().size(), monitors.size());
}

// The start's list: one monitor, which every test replaces with its own.
const Monitors Start { { "start", QRect(0, 0, 1024, 768), 1, Pixels::White } };

} // namespace

Q_DECLARE_METATYPE(Monitors)

class TestEveryMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<TMenuForm> palette;
    Monitors monitors;
    // The parts each copy asked for.
    QList<std::vector<ScreenPart>> reads;

    void copy()
    {
        palette->BTNLoadClick();
    }

    // Chooses the tool, as a click on its button does where it is up.
    void choose(const QString& tool)
    {
        if (!buttonOf(*palette, tool)->Down())
            QTest::mouseClick(buttonOf(*palette, tool), Qt::LeftButton);
    }

    void use(const Monitors& list)
    {
        monitors = list;
        plugIn(list);
    }

    TFrmDeskTop* surfaceOn(const QString& name) const
    {
        for (TFrmDeskTop* surface : palette->surfaces().all())
            if (surface->monitor() && surface->monitor()->name() == name)
                return surface;
        return nullptr;
    }

    static int countOf(TFrmDeskTop* surface, QRgb colour)
    {
        return Pixels::countOf(surface->picture().image(), colour);
    }

    static const Monitors& sideBySide()
    {
        static const Monitors list { { "left", QRect(0, 0, 1280, 800), 1, qRgb(200, 0, 0) },
            { "right", QRect(1280, 0, 1024, 768), 2, qRgb(0, 0, 200) } };
        return list;
    }

private slots:
    void init()
    {
        use(sideBySide());
        Surfaces::setSettleTime(std::chrono::milliseconds(0));
        reads.clear();
        Surfaces::setScreenReader([this](const std::vector<ScreenPart>& parts) {
            reads.push_back(parts);
            std::vector<ScreenRead> pictures;
            for (const ScreenPart& part : parts) {
                QRgb colour = Pixels::Black;
                for (const Monitor& monitor : monitors)
                    if (part.screen && part.screen->name() == monitor.name)
                        colour = monitor.colour;
                const qreal ratio = part.screen ? part.screen->devicePixelRatio() : 1;
                QImage picture = Pixels::flat(part.area.size() * ratio, colour);
                picture.setDevicePixelRatio(ratio);
                pictures.push_back({ picture, {} });
            }
            return pictures;
        });
        palette = std::make_unique<TMenuForm>();
        palette->show();
        Busy = false;
    }

    void cleanup()
    {
        palette.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plugIn(Start);
    }

    void everyMonitorHasASurfaceOverItsWorkArea_data()
    {
        QTest::addColumn<Monitors>("list");
        QTest::newRow("one") << Monitors { { "only", QRect(0, 0, 1280, 800), 1, qRgb(10, 20, 30) } };
        QTest::newRow("side by side, the right one scaled by 2") << sideBySide();
        QTest::newRow("the primary on the right, scaled by 1.5")
            << Monitors { { "primary on the right", QRect(1024, 0, 1920, 1080), 1.5, qRgb(0, 200, 0) },
                   { "on the left", QRect(0, 0, 1024, 768), 1, qRgb(200, 0, 0) } };
        QTest::newRow("one above the primary, left of its corner")
            << Monitors { { "primary", QRect(0, 0, 1280, 800), 1, qRgb(200, 0, 0) },
                   { "above", QRect(-400, -1080, 1920, 1080), 2, qRgb(0, 0, 200) },
                   { "beside", QRect(1280, 0, 800, 600), 1, qRgb(0, 200, 0) } };
    }

    // Each surface shows its own monitor's device pixels at its monitor's
    // scale, in one read for all of them.
    void everyMonitorHasASurfaceOverItsWorkArea()
    {
        QFETCH(Monitors, list);
        use(list);

        copy();

        const std::vector<TFrmDeskTop*>& surfaces = palette->surfaces().all();
        QCOMPARE(surfaces.size(), std::size_t(list.size()));
        QCOMPARE(FrmDeskTop, surfaces.front());
        QCOMPARE(FrmDeskTop->monitor(), QGuiApplication::primaryScreen());
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.front().size(), std::size_t(list.size()));
        for (const Monitor& monitor : list) {
            TFrmDeskTop* surface = surfaceOn(monitor.name);
            QVERIFY2(surface, qPrintable(monitor.name));
            QVERIFY(surface->isVisible());
            const QScreen* screen = surface->monitor();
            QCOMPARE(surface->geometry(), screen->availableGeometry());
            QCOMPARE(surface->screen(), screen);
            // Where Windows' reading finds the monitor's device pixels.
            QCOMPARE(deviceArea(*screen, screen->geometry()), monitor.device);
            const QImage& picture = surface->picture().image();
            QCOMPARE(picture.size(), monitor.device.size());
            QCOMPARE(picture.devicePixelRatio(), monitor.scale);
            QCOMPARE(Pixels::countOf(picture, monitor.colour), monitor.device.width() * monitor.device.height());
        }
        QVERIFY(palette->isVisible());
    }

    // While a bomb burns on one monitor, no surface takes a press and the
    // copy does nothing; then all are free again.
    void busyHoldsEveryMonitor()
    {
        copy();
        TFrmDeskTop* left = surfaceOn("left");
        TFrmDeskTop* right = surfaceOn("right");
        choose("bomb");
        QTest::mouseClick(right->ImageDeskTop, Qt::LeftButton, {}, QPoint(200, 200));
        QVERIFY(Busy);

        choose("crayon");
        const int leftRed = countOf(left, qRgb(200, 0, 0));
        left->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 100, 100);
        left->ImageDeskTopMouseMove(Qt::LeftButton, 300, 300);
        left->ImageDeskTopMouseUp(Qt::LeftButton, {}, 300, 300);
        QCOMPARE(countOf(left, qRgb(200, 0, 0)), leftRed);
        copy();
        QCOMPARE(reads.size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!Busy, 5000);
        left->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 100, 100);
        left->ImageDeskTopMouseMove(Qt::LeftButton, 300, 300);
        QVERIFY(countOf(left, qRgb(200, 0, 0)) < leftRed);
    }

    // A stroke dragged onto another monitor stays on the surface where it
    // began; the gun fires wherever the drag goes, at the gun's one rate.
    void aDragAcrossMonitors()
    {
        copy();
        TFrmDeskTop* left = surfaceOn("left");
        TFrmDeskTop* right = surfaceOn("right");
        const int rightBlue = countOf(right, qRgb(0, 0, 200));

        choose("crayon");
        left->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 1200, 300);
        left->ImageDeskTopMouseMove(Qt::LeftButton, 1400, 300);
        left->ImageDeskTopMouseUp(Qt::LeftButton, {}, 1400, 300);
        QCOMPARE(countOf(right, qRgb(0, 0, 200)), rightBlue);
        QVERIFY(countOf(left, qRgb(200, 0, 0)) < 1280 * 800);

        choose("gun");
        left->ImageDeskTopMouseDown(Qt::LeftButton, Qt::LeftButton, 1200, 300);
        QTRY_VERIFY(!left->gun.TimerGun.isActive());
        const int leftAfterShot = countOf(left, qRgb(200, 0, 0));
        // 100 logical pixels beyond the left monitor's edge are 100 device
        // pixels into the right one, 50 of its logical pixels at scale 2.
        left->ImageDeskTopMouseMove(Qt::LeftButton, 1380, 300);
        QCOMPARE(countOf(left, qRgb(200, 0, 0)), leftAfterShot);
        const QImage shot = right->picture().image();
        QCOMPARE(shot.pixel(100, 300), Pixels::Black);
        QVERIFY(countOf(right, qRgb(0, 0, 200)) < rightBlue);
        // The next shot waits for the gun, wherever it falls.
        const int rightAfterShot = countOf(right, qRgb(0, 0, 200));
        left->ImageDeskTopMouseMove(Qt::LeftButton, 1480, 300);
        QCOMPARE(countOf(right, qRgb(0, 0, 200)), rightAfterShot);
        left->ImageDeskTopMouseUp(Qt::LeftButton, {}, 1480, 300);
    }

    void aMonitorTakenAwayTakesItsSurfaceAtOnce_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("during");
        QTest::newRow("between copies") << "right" << "";
        QTest::newRow("the primary") << "left" << "";
        QTest::newRow("during a hammer blow on it") << "right" << "hammer";
        QTest::newRow("while a bomb burns on it") << "right" << "bomb";
        QTest::newRow("while the gas runs on it") << "right" << "gas";
    }

    // Nothing is drawn on its picture after that, whatever was under way on
    // it, and it holds nothing busy.
    void aMonitorTakenAwayTakesItsSurfaceAtOnce()
    {
        QFETCH(QString, gone);
        QFETCH(QString, during);
        copy();
        const QPointer<TFrmDeskTop> goner = surfaceOn(gone);
        Monitors left = monitors;
        left.removeIf([&](const Monitor& monitor) { return monitor.name == gone; });

        if (during.isEmpty()) {
            use(left);
        } else {
            buttonOf(*palette, during)->click();
            // The hammer and the gas let events run while they draw: the
            // monitor goes then.
            QTimer::singleShot(0, this, [&] { use(left); });
            QTest::mouseClick(goner->ImageDeskTop, Qt::LeftButton, {}, QPoint(100, 100));
            QCoreApplication::processEvents();
        }

        QVERIFY(!goner || goner->isHidden());
        QCOMPARE(palette->surfaces().all().size(), std::size_t(left.size()));
        QVERIFY(!surfaceOn(gone));
        QVERIFY(!Busy);
        QCOMPARE(FrmDeskTop, palette->surfaces().all().front());
        QCOMPARE(FrmDeskTop->monitor(), QGuiApplication::primaryScreen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!goner);

        // The one left plays on, and the next copy covers only it.
        TFrmDeskTop* stays = palette->surfaces().all().front();
        choose("hammer");
        const int before = countOf(stays, left.front().colour);
        QTest::mouseClick(stays->ImageDeskTop, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(countOf(stays, left.front().colour) < before);
        copy();
        QCOMPARE(reads.back().size(), 1u);
    }

    // A monitor plugged in gets its surface at the next copy, with the pen
    // and the cursor the others have; one of another size or scale gets a
    // picture that fits it; one that stayed as it was keeps its picture.
    void monitorsThatChangeBetweenCopies()
    {
        use({ sideBySide().front() });
        copy();
        choose("knife");
        FrmDeskTop->picture().Pen.Width = 7;

        Monitors grown = sideBySide();
        grown.append({ "third", QRect(2304, 0, 800, 600), 1, qRgb(0, 200, 0) });
        use(grown);
        QCOMPARE(palette->surfaces().all().size(), 1u);
        copy();
        QCOMPARE(palette->surfaces().all().size(), 3u);
        for (const char* name : { "right", "third" }) {
            TFrmDeskTop* surface = surfaceOn(name);
            QCOMPARE(surface->picture().Pen.Width, 7);
            QVERIFY(sameCursor(surface->cursor(), FrmDeskTop->cursor()));
        }

        Monitors changed = grown;
        changed[1].device.setSize(QSize(1920, 1080));
        changed[2].scale = 2;
        use(changed);
        copy();
        QCOMPARE(surfaceOn("right")->picture().image().size(), QSize(1920, 1080));
        QCOMPARE(surfaceOn("third")->picture().image().devicePixelRatio(), 2.0);
        QCOMPARE(surfaceOn("third")->picture().size(), QSize(400, 300));
        QCOMPARE(countOf(surfaceOn("third"), qRgb(0, 200, 0)), 800 * 600);
        QCOMPARE(surfaceOn("left")->picture().image().size(), QSize(1280, 800));
    }
};

int main(int argc, char* argv[])
{
    // The platform reads its first list of monitors from a file; named from
    // the folder it is in, since Qt splits the platform's options at each
    // colon, a drive's too.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QFile file(QStringLiteral("monitors.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(configurationOf(Start)).toJson()) < 0)
        qFatal("tst_every_monitor: the list of monitors could not be written");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=monitors.json");
    QApplication application(argc, argv);
    TestEveryMonitor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_every_monitor.moc"
