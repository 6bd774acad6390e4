#include "Explosion.h"
#include "ToolButtonsLookup.h"

#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "desktop/Surfaces.h"
#include "palette/Main.h"

#include "XDesktop.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// Last: Xlib's macros would clash with the Qt headers above.
#include "ServerPixels.h"

// Runs on a private Xvfb desktop with openbox and a dock panel, which
// x-session.sh has split into the monitors that GUSHARIN_TEST_MONITORS lists
// too ("WxH+X+Y" each, comma separated, the primary marked with a trailing
// "*" and a scale other than 1 with "@S", named monitor0, 1, …); the dock
// reserves a 30-pixel strip at the top of the primary monitor only. Everything is checked in the X
// server's own pixels, through its own input.
using namespace XDesktop;
using namespace ServerPixels;

namespace {

struct Monitor {
    QString name;
    QRect geometry;
    qreal scale = 1;
    bool primary = false;
};

QList<Monitor> monitorsFromEnvironment()
{
    QList<Monitor> monitors;
    const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)(\\*?)(?:@([\\d.]+))?$"));
    for (const QString& item : qEnvironmentVariable("GUSHARIN_TEST_MONITORS").split(',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = pattern.match(item);
        if (!match.hasMatch())
            qFatal("tst_monitors: no monitor in \"%s\"", qPrintable(item));
        monitors.push_back({ QStringLiteral("monitor%1").arg(monitors.size()),
            QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(), match.captured(2).toInt()),
            match.captured(6).isEmpty() ? 1.0 : match.captured(6).toDouble(), !match.captured(5).isEmpty() });
    }
    return monitors;
}

// Tells the X server of a monitor beside the first, which holds the screen's
// own output, as x-session.sh told it.
void setMonitor(const Monitor& monitor)
{
    const QRect g = monitor.geometry;
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(g.width()).arg(g.width() / 4).arg(g.height()).arg(g.height() / 4)
                                 .arg(g.x()).arg(g.y());
    run(QStringLiteral("xrandr"),
        { "--setmonitor", (monitor.primary ? "*" : "") + monitor.name, geometry, "none" });
}

QList<Monitor> monitors;

QRect workAreaOf(const Monitor& monitor)
{
    return monitor.primary ? monitor.geometry.adjusted(0, 30, 0, 0) : monitor.geometry;
}

// A point inside the monitor's work area, clear of the palette in the
// primary's middle, in the server's pixels.
QPoint spotOn(const Monitor& monitor, int step = 0)
{
    const QRect area = workAreaOf(monitor);
    return area.topLeft() + QPoint(area.width() / 5 + 90 * step, area.height() / 5 + 60 * step);
}

} // namespace

class TestMonitors : public QObject {
    Q_OBJECT

    std::unique_ptr<TMenuForm> palette;
    QImage desktop;

    QRect root() const
    {
        QRect whole;
        for (const Monitor& monitor : monitors)
            whole |= monitor.geometry;
        return whole;
    }

    TFrmDeskTop* surfaceOn(const Monitor& monitor) const
    {
        for (TFrmDeskTop* surface : palette->surfaces().all())
            if (surface->monitor() && surface->monitor()->name() == monitor.name)
                return surface;
        return nullptr;
    }

    void choose(const QString& tool)
    {
        TSpeedButton* button = buttonOf(*palette, tool);
        if (!button->Down())
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->Down());
    }

    void copy()
    {
        QTest::mouseClick(palette->BTNLoad, Qt::LeftButton);
        for (TFrmDeskTop* surface : palette->surfaces().all())
            QVERIFY(QTest::qWaitForWindowExposed(surface));
        QTRY_VERIFY(frameOf(palette->winId()) != serverGeometry(palette->winId()));
    }

    // The screen over the monitor's work area, apart from the palette and its
    // frame.
    QString monitorDiffersFrom(const Monitor& monitor, const QImage& wanted) const
    {
        const QRect area = workAreaOf(monitor);
        return differences(serverPixels(area), wanted, frameOf(palette->winId()).translated(-area.topLeft()));
    }

    // The screen over the area once it has held still for a tenth of a
    // second: a tool's last strokes reach the screen a frame later.
    static QImage settledPixels(const QRect& area)
    {
        QImage shown = serverPixels(area);
        for (int tries = 0; tries < 50; ++tries) {
            QTest::qWait(100);
            QImage again = serverPixels(area);
            if (again == shown)
                break;
            shown = std::move(again);
        }
        return shown;
    }

    static int changedPixels(const QImage& before, const QImage& after)
    {
        int changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y);
        return changed;
    }

private slots:
    void initTestCase()
    {
        desktop = devicePattern(root().size());
        QVERIFY(showOnRootWindow(desktop));
        palette = std::make_unique<TMenuForm>();
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
        // Placed by the window manager, on the primary monitor.
        const QRect primary = std::ranges::find_if(monitors, &Monitor::primary)->geometry;
        QTRY_VERIFY(primary.contains(serverGeometry(palette->winId())));
    }

    // A screen keeps its corner in the server's pixels and scales its size.
    void qtSeesTheMonitors()
    {
        QCOMPARE(QGuiApplication::screens().size(), monitors.size());
        for (const Monitor& monitor : monitors) {
            const QScreen* screen = nullptr;
            for (const QScreen* candidate : QGuiApplication::screens())
                if (candidate->name() == monitor.name)
                    screen = candidate;
            QVERIFY2(screen, qPrintable(monitor.name));
            QCOMPARE(screen == QGuiApplication::primaryScreen(), monitor.primary);
            QCOMPARE(screen->devicePixelRatio(), monitor.scale);
            QCOMPARE(QRect(screen->geometry().topLeft(), screen->geometry().size() * monitor.scale), monitor.geometry);
        }
    }

    // Each monitor's surface covers its work area and shows the desktop
    // under it device pixel for device pixel, and goes on showing it once
    // the real desktop has changed.
    void everyMonitorIsCoveredAndTheCopyLinesUp()
    {
        copy();
        QCOMPARE(palette->surfaces().all().size(), std::size_t(monitors.size()));
        for (const Monitor& monitor : monitors) {
            TFrmDeskTop* surface = surfaceOn(monitor);
            QVERIFY2(surface, qPrintable(monitor.name));
            QTRY_COMPARE(serverGeometry(surface->winId()), workAreaOf(monitor));
            QCOMPARE(surface->picture().image().size(), workAreaOf(monitor).size());
            const QString shown = monitorDiffersFrom(monitor, desktop.copy(workAreaOf(monitor)));
            QVERIFY2(shown.isEmpty(), qPrintable(monitor.name + ": " + shown));
        }
        QCOMPARE(FrmDeskTop, surfaceOn(*std::ranges::find_if(monitors, &Monitor::primary)));

        QVERIFY(showOnRootWindow(devicePattern(root().size()).mirrored(true, false)));
        for (const Monitor& monitor : monitors) {
            const QString shown = monitorDiffersFrom(monitor, desktop.copy(workAreaOf(monitor)));
            QVERIFY2(shown.isEmpty(), qPrintable(monitor.name + ": " + shown));
        }
        QVERIFY(showOnRootWindow(desktop));
    }

    // Moved onto any monitor, the palette is there again after a copy, in
    // the server's own pixels.
    void thePaletteStaysOnTheMonitorItWasMovedTo()
    {
        for (const Monitor& monitor : monitors) {
            const QPoint to = workAreaOf(monitor).center();
            QCOMPARE(xdotool({ "windowmove", QString::number(palette->winId()), QString::number(to.x()),
                                 QString::number(to.y()) }), 0);
            QTRY_COMPARE(serverGeometry(palette->winId()).topLeft(), to);
            // Framed again after each copy, which takes seconds on a busy
            // machine of two cores.
            copy();
            QTRY_COMPARE_WITH_TIMEOUT(serverGeometry(palette->winId()).topLeft(), to, 10000);
        }
    }

    void everyToolWorksOnEveryMonitor_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("drag");
        for (const char* tool : { "crayon", "knife", "gun" })
            QTest::newRow(tool) << tool << true;
        for (const char* tool : { "hammer", "gas" })
            QTest::newRow(tool) << tool << false;
    }

    // Used through the server's own input on each monitor, a tool changes
    // that monitor's picture and no other.
    void everyToolWorksOnEveryMonitor()
    {
        QFETCH(QString, tool);
        QFETCH(bool, drag);
        copy();
        choose(tool);
        for (qsizetype used = 0; used < monitors.size(); ++used) {
            const Monitor& monitor = monitors[used];
            // The pointer, which the server draws, is where the tool starts
            // before the screen is read.
            const QPoint from = spotOn(monitor);
            QCOMPARE(moveTo(from), 0);
            QList<QImage> before;
            for (const Monitor& each : monitors)
                before.push_back(settledPixels(workAreaOf(each)));
            if (drag) {
                QCOMPARE(xdotool({ "mousedown", "1" }), 0);
                QCOMPARE(moveTo(from + QPoint(120, 80)), 0);
                QCOMPARE(moveTo(from + QPoint(200, 160)), 0);
                QCOMPARE(xdotool({ "mouseup", "1" }), 0);
            } else {
                QCOMPARE(xdotool({ "click", "1" }), 0);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!Busy, 10000);
            QVERIFY(changedPixels(before[used], settledPixels(workAreaOf(monitor))) > 50);
            for (qsizetype i = 0; i < monitors.size(); ++i) {
                if (i != used)
                    QCOMPARE(changedPixels(before[i], settledPixels(workAreaOf(monitors[i]))), 0);
            }
        }
    }

    // The explosion lands under the hot spot on whichever monitor and spans
    // 32 of that monitor's logical pixels; nothing else changes.
    void aBombScorchesItsOwnMonitorAtItsScale()
    {
        copy();
        choose("bomb");
        for (const Monitor& monitor : monitors) {
            const QImage before = serverPixels(workAreaOf(monitor));
            const QPoint at = spotOn(monitor, 2);
            QCOMPARE(moveTo(at), 0);
            QCOMPARE(xdotool({ "click", "1" }), 0);
            QTRY_VERIFY(Busy);
            QTRY_VERIFY_WITH_TIMEOUT(!Busy, 5000);
            const QImage wanted = Explosion::scorched(before, at - workAreaOf(monitor).topLeft(), qRound(32 * monitor.scale));
            QTRY_VERIFY2(monitorDiffersFrom(monitor, wanted).isEmpty(), qPrintable(monitorDiffersFrom(monitor, wanted)));
        }
    }

    // A monitor taken away takes its surface at once; one plugged in is
    // covered by the next copy. The last monitor goes, which is the primary
    // where it is on the right: the first holds the screen's output, and
    // would leave the whole screen as a monitor.
    void monitorsTakenAwayAndPluggedIn()
    {
        copy();
        const Monitor& other = monitors.back();
        const QPointer<TFrmDeskTop> goner = surfaceOn(other);
        run(QStringLiteral("xrandr"), { "--delmonitor", other.name });
        QTRY_COMPARE(QGuiApplication::screens().size(), monitors.size() - 1);
        QCOMPARE(palette->surfaces().all().size(), std::size_t(monitors.size() - 1));
        QTRY_VERIFY(!goner);
        QVERIFY(FrmDeskTop);
        QCOMPARE(FrmDeskTop->monitor(), QGuiApplication::primaryScreen());
        copy();
        QCOMPARE(palette->surfaces().all().size(), std::size_t(monitors.size() - 1));

        setMonitor(other);
        QTRY_COMPARE(QGuiApplication::screens().size(), monitors.size());
        QCOMPARE(palette->surfaces().all().size(), std::size_t(monitors.size() - 1));
        copy();
        QVERIFY(surfaceOn(other));
        QTRY_COMPARE(serverGeometry(surfaceOn(other)->winId()), workAreaOf(other));
        const QString shown = monitorDiffersFrom(other, desktop.copy(workAreaOf(other)));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    // A desktop that gives each monitor its work area (GNOME, whose bar has
    // no strut) has the surfaces over those, whatever the struts say.
    void theDesktopsOwnWorkAreas()
    {
        QStringList values;
        QList<QRect> areas;
        for (const Monitor& monitor : monitors) {
            areas.push_back(workAreaOf(monitor).adjusted(0, monitor.primary ? 0 : 50, 0, monitor.primary ? -40 : 0));
            const QRect& a = areas.back();
            values << QString::number(a.x()) << QString::number(a.y()) << QString::number(a.width()) << QString::number(a.height());
        }
        run(QStringLiteral("xprop"), { "-root", "-f", "_GTK_WORKAREAS_D0", "32c", "-set", "_GTK_WORKAREAS_D0", values.join(',') });
        copy();
        for (qsizetype i = 0; i < monitors.size(); ++i)
            QTRY_COMPARE(serverGeometry(surfaceOn(monitors[i])->winId()), areas[i]);
        run(QStringLiteral("xprop"), { "-root", "-remove", "_GTK_WORKAREAS_D0" });
        copy();
        for (const Monitor& monitor : monitors)
            QTRY_COMPARE(serverGeometry(surfaceOn(monitor)->winId()), workAreaOf(monitor));
    }

    // The end command takes every surface away.
    void theEndTakesEverySurface()
    {
        QList<QPointer<TFrmDeskTop>> surfaces;
        for (TFrmDeskTop* surface : palette->surfaces().all())
            surfaces.push_back(surface);
        QTest::mouseClick(palette->BTNEND, Qt::LeftButton);
        QVERIFY(palette->surfaces().all().empty());
        QCOMPARE(FrmDeskTop, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<TFrmDeskTop>& surface : surfaces)
            QVERIFY(!surface);
    }
};

int main(int argc, char* argv[])
{
    monitors = monitorsFromEnvironment();
    QApplication application(argc, argv);
    TestMonitors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitors.moc"
