/*
 * Copies a real X desktop through the palette's button and compares the result with a picture put
 * on the root window beforehand. Geometry, window states and stacking are read back from the X
 * server, because Qt's own values may differ from what the window manager did. The window manager
 * answers in its own time, so many of these checks are QTRY ones that wait. Every test gets a new
 * palette, and cleanup() puts the panel strip back, since the work area decides where the surface
 * goes.
 */
#include "components/TImage.h"
#include "components/TSpeedButton.h"
#include "desktop/Desktop.h"
#include "palette/Main.h"

#include "PaletteCaptions.h"
#include "SaidLines.h"
#include "XDesktop.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// Runs on a private Xvfb desktop with openbox and a 30-pixel top panel, with
// a known picture on the root window: the copy is compared with it pixel for
// pixel.
using namespace XDesktop;

namespace {

// Every pixel differs from its neighbours, so that a shifted copy shows.
QImage desktopPattern(int seed)
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    QImage pattern(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pattern.scanLine(y));
        // The seed shifts blue alone: (300, 2) is (44, 2, 79) for seed 1 and (44, 2, 80) for seed
        // 2, so those two patterns differ in every pixel.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 13 + seed) & 0xFF);
    }
    return pattern;
}

QString panelWindow()
{
    return run(QStringLiteral("xdotool"), { "search", "--classname", "toppanel" }).split('\n').first();
}

void reservePanelStrip(int height)
{
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    const QString id = panelWindow();
    // The third number is the height kept free at the top, by which the window manager shrinks the
    // work area. The ninth and tenth, 0 and 1919 on this screen, make the strip run the full
    // width.
    run(QStringLiteral("xprop"), { "-id", id, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL",
                                     QStringLiteral("0,0,%1,0,0,0,0,0,0,%2,0,0").arg(height).arg(width - 1) });
}

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestDesktopCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<TMenuForm> palette;

    void copyDesktop()
    {
        QTest::mouseClick(palette->BTNLoad, Qt::LeftButton);
        QVERIFY(FrmDeskTop);
        QVERIFY(QTest::qWaitForWindowExposed(FrmDeskTop));
    }

    QImage picture() const { return FrmDeskTop->ImageDeskTop->canvas().image(); }

private slots:
    void initTestCase()
    {
        // The fixed numbers in the tests rest on a 1920 x 1080 screen with a 30-pixel panel, so a
        // different desktop is caught here first.
        QCOMPARE(workArea(), QRect(0, 30, 1920, 1050));
    }

    void init()
    {
        palette = std::make_unique<TMenuForm>();
        palette->show();
        QVERIFY(QTest::qWaitForWindowExposed(palette.get()));
    }

    void cleanup()
    {
        palette.reset();
        reservePanelStrip(30);
        // Waits until the window manager has acted, or the next test could start with the old work
        // area.
        QTRY_COMPARE(workArea(), QRect(0, 30, 1920, 1050));
    }

    void copyShowsTheDesktopUnderTheSurfacePixelForPixel()
    {
        const QImage desktop = desktopPattern(1);
        QVERIFY(showOnRootWindow(desktop));
        const QRect paletteBefore = serverGeometry(palette->winId());
        QVERIFY(workArea().contains(palette->frameGeometry()));

        copyDesktop();

        QTRY_COMPARE(serverGeometry(FrmDeskTop->winId()), workArea());
        QCOMPARE(picture().size(), workArea().size());
        // The palette lay over the work area: an exact match also shows that
        // none of its pixels were copied.
        QVERIFY(picture() == desktop.copy(workArea()));
        QTRY_COMPARE(serverGeometry(palette->winId()), paletteBefore);
    }

    void laterCopyTakesTheNewDesktopOnTheSameSurface()
    {
        QVERIFY(showOnRootWindow(desktopPattern(1)));
        copyDesktop();
        TFrmDeskTop* const surface = FrmDeskTop;
        Canvas& canvas = surface->ImageDeskTop->canvas();
        QImage damage(40, 40, QImage::Format_RGB32);
        damage.fill(Qt::black);
        // A black patch plays the part of damage done with a tool; the second copy must replace
        // it, which the whole-picture comparison shows.
        canvas.CopyRect(QRect(100, 100, 40, 40), damage, damage.rect());

        const QImage changedDesktop = desktopPattern(2);
        QVERIFY(showOnRootWindow(changedDesktop));
        copyDesktop();

        QCOMPARE(FrmDeskTop, surface);
        QVERIFY(picture() == changedDesktop.copy(workArea()));
    }

    void pictureKeepsTheFirstCopysSizeWhenTheWorkAreaChanges()
    {
        // The first copy is made under a 50-pixel strip, which fixes the picture at 1920 x 1030.
        // Later the surface grows to 1050 rows but the picture stays.
        reservePanelStrip(50);
        QTRY_COMPARE(workArea(), QRect(0, 50, 1920, 1030));
        const QImage desktop = desktopPattern(3);
        QVERIFY(showOnRootWindow(desktop));
        copyDesktop();
        QCOMPARE(picture().size(), QSize(1920, 1030));

        reservePanelStrip(30);
        QTRY_COMPARE(serverGeometry(FrmDeskTop->winId()), QRect(0, 30, 1920, 1050));
        QCOMPARE(picture().size(), QSize(1920, 1030));
        copyDesktop();
        QCOMPARE(picture().size(), QSize(1920, 1030));
        // The copy starts at the new top, row 30, and takes as many rows as the picture has, so it
        // ends at row 1059.
        QVERIFY(picture() == desktop.copy(QRect(0, 30, 1920, 1030)));

        // The strip that the picture does not cover shows the surface's black.
        const QImage shown = FrmDeskTop->grab().toImage();
        QCOMPARE(shown.size(), QSize(1920, 1050));
        // Picture row 1029 is desktop row 30 + 1029 = 1059, the last one copied; rows 1030 to 1049
        // are the 20 left over. Both side edges and the middle are sampled.
        for (int x : { 0, 960, 1919 }) {
            QCOMPARE(shown.pixel(x, 1029), desktop.pixel(x, 1059));
            QCOMPARE(shown.pixel(x, 1030), qRgb(0, 0, 0));
            QCOMPARE(shown.pixel(x, 1049), qRgb(0, 0, 0));
        }
    }

    // A window manager that puts the surface elsewhere is named once, not at
    // every move.
    void aSurfacePutElsewhereIsSaidOnce()
    {
        copyDesktop();
        QTRY_COMPARE(serverGeometry(FrmDeskTop->winId()), workArea());
        // Started after the surface has reached its place, so that lines said on the way there are
        // not counted.
        SaidLines said;
        const QString surface = QString::number(FrmDeskTop->winId());
        const QStringList told("the window manager put the picture at 100,130, 1920 x 1050, not over the "
                               "work area at 0,30, 1920 x 1050; the copy may not line up with the desktop.");
        xdotool({ "windowmove", surface, "100", "130" });
        QTRY_COMPARE(said.lines, told);
        // This place is off the work area too, so a second line would come if the notice were
        // given at each move.
        xdotool({ "windowmove", surface, "200", "230" });
        QTRY_COMPARE(FrmDeskTop->pos(), QPoint(200, 230));
        // The place is judged a second after the last move.
        QTest::qWait(1500);
        QCOMPARE(said.lines, told);
    }

    void paletteStaysOnTopWithoutCloseMinimiseOrMaximise()
    {
        const QString wid = QString::number(palette->winId());
        QTRY_VERIFY(run("xprop", { "-id", wid, "_NET_WM_STATE" }).contains("_NET_WM_STATE_ABOVE"));

        const QString motif = run("xprop", { "-id", wid, "_MOTIF_WM_HINTS" });
        const QRegularExpression fields(QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)"));
        const QRegularExpressionMatch hints = fields.match(motif);
        QVERIFY2(hints.hasMatch(), qPrintable(motif));
        enum : unsigned { FunctionsGiven = 0x1, DecorationsGiven = 0x2 };
        enum : unsigned { Minimise = 0x8, Maximise = 0x10, Close = 0x20 };
        enum : unsigned { MinimiseBox = 0x20, MaximiseBox = 0x40 };
        const unsigned given = hints.captured(1).toUInt(nullptr, 16);
        const unsigned functions = hints.captured(2).toUInt(nullptr, 16);
        const unsigned decorations = hints.captured(3).toUInt(nullptr, 16);
        // The function bits mean something only if the flags say they were given; the decorations
        // are looked at under the same condition.
        QVERIFY(given & FunctionsGiven);
        QCOMPARE(functions & (Minimise | Maximise | Close), 0u);
        if (given & DecorationsGiven)
            QCOMPARE(decorations & (MinimiseBox | MaximiseBox), 0u);

        copyDesktop();
        QTRY_VERIFY(run("xprop", { "-id", wid, "_NET_WM_STATE" }).contains("_NET_WM_STATE_ABOVE"));
        QTRY_VERIFY(run("xprop", { "-id", wid, "_NET_WM_NAME" }).contains(PaletteCaptions::Play));
    }

    void paletteStaysAboveASurfaceThatCoversTheWholeScreen()
    {
        // Without a panel the surface covers the whole screen, and a window
        // manager lifts such a window above every layer once it is active.
        reservePanelStrip(0);
        QTRY_COMPARE(workArea(), QRect(0, 0, 1920, 1080));
        copyDesktop();
        QTRY_COMPARE(serverGeometry(FrmDeskTop->winId()), QRect(0, 0, 1920, 1080));

        // The window manager acts on a click before it lets it through to
        // the window.
        QSignalSpy pressed(FrmDeskTop->ImageDeskTop, &TImage::MouseDown);
        // Moves and clicks the server's pointer: QTest::mouseClick would hand the event straight
        // to the widget, and the window manager would not see it.
        QCOMPARE(moveTo(FrmDeskTop->mapToGlobal(QPoint(300, 300))), 0);
        QCOMPARE(xdotool({ "click", "1" }), 0);
        QTRY_COMPARE(pressed.count(), 1);

        // The list runs from the lowest window to the highest, so a later place in the text means
        // further up.
        const QString stacking = run("xprop", { "-root", "_NET_CLIENT_LIST_STACKING" });
        const auto place = [&](QWidget* window) {
            // Written as xprop prints ids, in hex with 0x. indexOf gives -1 for a window not
            // listed, so the check needs the surface found and the palette after it.
            return stacking.indexOf(QStringLiteral("0x%1").arg(window->winId(), 0, 16));
        };
        QVERIFY2(place(FrmDeskTop) >= 0 && place(palette.get()) > place(FrmDeskTop), qPrintable(stacking));
    }
};

QTEST_MAIN(TestDesktopCopy)
#include "tst_desktop_copy.moc"
