#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"

#include "XDesktop.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// Last: Xlib's macros would clash with the Qt headers above.
#include "ServerPixels.h"

// Runs on a private Xvfb desktop with openbox and a dock panel, split into
// the monitors that GUSHARIN_TEST_MONITORS lists ("WxH+X+Y" each, comma
// separated, the primary marked with a trailing "*", named monitor0, 1, …);
// the dock reserves a 30-pixel strip at the top of the primary monitor only.
// GUSHARIN_TEST_RATIO is the primary's device pixel ratio.
using namespace XDesktop;
using namespace ServerPixels;

namespace {

struct Monitor {
    QRect geometry;
    bool primary = false;
};

QList<Monitor> monitorsFromEnvironment()
{
    QList<Monitor> monitors;
    const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)(\\*?)$"));
    for (const QString& item : qEnvironmentVariable("GUSHARIN_TEST_MONITORS").split(',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = pattern.match(item);
        if (!match.hasMatch())
            qFatal("tst_monitors: no monitor in \"%s\"", qPrintable(item));
        monitors.push_back({ QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                                 match.captured(2).toInt()),
            !match.captured(5).isEmpty() });
    }
    return monitors;
}

// Splits the one Xvfb screen into the monitors; the first takes over the
// screen's own output, so that no monitor spans the whole screen.
void splitScreen(const QList<Monitor>& monitors)
{
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect g = monitors[i].geometry;
        const QString name = QStringLiteral("%1monitor%2").arg(monitors[i].primary ? "*" : "").arg(i);
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(g.width()).arg(g.width() / 4).arg(g.height()).arg(g.height() / 4)
                                     .arg(g.x()).arg(g.y());
        run(QStringLiteral("xrandr"), { "--setmonitor", name, geometry, i == 0 ? "screen" : "none" });
    }
}

void reserveTopOf(const QRect& monitor)
{
    const QString panel = run(QStringLiteral("xdotool"), { "search", "--classname", "toppanel" }).split('\n').first();
    run(QStringLiteral("xprop"), { "-id", panel, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL",
                                     QStringLiteral("0,0,30,0,0,0,0,0,%1,%2,0,0").arg(monitor.left()).arg(monitor.right()) });
}

QList<Monitor> monitors;

} // namespace

class TestMonitors : public QObject {
    Q_OBJECT

    QRect primary() const
    {
        for (const Monitor& monitor : monitors)
            if (monitor.primary)
                return monitor.geometry;
        return {};
    }

private slots:
    // A screen keeps its corner in the server's pixels and scales its size.
    void qtSeesTheMonitors()
    {
        QCOMPARE(QGuiApplication::screens().size(), monitors.size());
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(QRect(screen->geometry().topLeft(), screen->geometry().size() * screen->devicePixelRatio()), primary());
        QCOMPARE(screen->devicePixelRatio(), qEnvironmentVariable("GUSHARIN_TEST_RATIO", QStringLiteral("1")).toDouble());
    }

    void surfaceCoversThePrimaryWorkAreaAndTheCopyLinesUp()
    {
        QRect root;
        for (const Monitor& monitor : monitors)
            root |= monitor.geometry;
        const QImage desktop = devicePattern(root.size());
        QVERIFY(showOnRootWindow(desktop));
        const QRect workArea = primary().adjusted(0, 30, 0, 0);

        TMenuForm palette;
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QTest::mouseClick(palette.BTNLoad, Qt::LeftButton);
        QVERIFY(FrmDeskTop);
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
        QTRY_COMPARE(serverGeometry(FrmDeskTop->winId()), workArea);
        QTRY_VERIFY(frameOf(palette.winId()) != serverGeometry(palette.winId()));

        const QString shown = differences(serverPixels(workArea), desktop.copy(workArea),
            frameOf(palette.winId()).translated(-workArea.topLeft()));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }
};

int main(int argc, char* argv[])
{
    monitors = monitorsFromEnvironment();
    splitScreen(monitors);
    for (const Monitor& monitor : monitors)
        if (monitor.primary)
            reserveTopOf(monitor.geometry);
    QApplication application(argc, argv);
    TestMonitors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitors.moc"
