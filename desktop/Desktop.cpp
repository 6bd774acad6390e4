#include "Desktop.h"

#include "assets/Pictures.h"
#include "components/EventWait.h"
#include "components/TColor.h"
#include "components/TSpeedButton.h"
#include "palette/Main.h"
#include "platform/Messages.h"
#include "platform/Session.h"
#include "platform/UiFont.h"
#include "platform/WindowManager.h"
#include "platform/WorkArea.h"
#include "sound/Sound.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>

TFrmDeskTop* FrmDeskTop = nullptr;
bool Busy = false;

TFrmDeskTop::ScreenReader TFrmDeskTop::s_readScreen = readScreen;
std::chrono::milliseconds TFrmDeskTop::s_settleTime { 1000 };

void TFrmDeskTop::setScreenReader(ScreenReader reader)
{
    s_readScreen = std::move(reader);
}

void TFrmDeskTop::setSettleTime(std::chrono::milliseconds time)
{
    s_settleTime = time;
}

TFrmDeskTop::TFrmDeskTop()
    : ImageDeskTop(new TImage(this))
{
#ifndef GUSHARIN_FRAMED_SURFACE
    // On X11 the surface takes no keyboard, so it never takes the focus: a
    // window manager lifts an active undecorated window that covers the
    // whole screen above every layer, and the palette would then be lost
    // under it. On XWayland a window that never takes the focus stays below
    // the focused Wayland window, so there the surface is activated instead.
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (!onXWayland())
        flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
#endif
    setWindowTitle(QStringLiteral("FrmDeskTop"));
    // For assistive technology, which would read the hidden caption: what
    // the window is, and that the real desktop comes to no harm.
    setAccessibleName(QStringLiteral("ですくとっぷのこぴー"));
    setAccessibleDescription(QStringLiteral("こぴーした ですくとっぷの えです。ほんものの ですくとっぷは こわれません"));
    setFont(uiFont());
    QPalette black = palette();
    black.setColor(QPalette::Window, toQColor(clBlack));
    setPalette(black);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImageDeskTop);

    connect(ImageDeskTop, &TImage::MouseDown, this, &TFrmDeskTop::ImageDeskTopMouseDown);
    connect(ImageDeskTop, &TImage::MouseMove, this, &TFrmDeskTop::ImageDeskTopMouseMove);
    connect(ImageDeskTop, &TImage::MouseUp, this, &TFrmDeskTop::ImageDeskTopMouseUp);
    connect(&bomb.TimerBomb, &QTimer::timeout, this, [this] { bomb.TimerBombTimer(tools()); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TFrmDeskTop::followScreen);
    followScreen(QGuiApplication::primaryScreen());
    FormCreate();
}

ToolContext TFrmDeskTop::tools(const QString& sound)
{
    return {
        picture(),
        programSounds(),
        [this] { return ImageDeskTop->size(); },
        [this] { return letEventsRun(); },
        [](bool busy) { Busy = busy; },
        sound,
    };
}

void TFrmDeskTop::FormCreate()
{
    bomb.LoadBombFrames();
}

void TFrmDeskTop::followScreen(QScreen* screen)
{
    disconnect(m_workAreaWatch);
    if (!screen)
        return;
    m_workAreaWatch = connect(screen, &QScreen::availableGeometryChanged, this, &TFrmDeskTop::fitWorkArea);
    fitWorkArea();
}

void TFrmDeskTop::fitWorkArea()
{
    const QRect workArea = primaryWorkArea();
    if (workArea.isEmpty())
        return;
    // Of a fixed size, which a tiling window manager (sway) takes for a
    // window that floats where it is put, instead of one to tile.
    m_askedPlace = workArea;
    setFixedSize(workArea.size());
    move(workArea.topLeft());
}

void TFrmDeskTop::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    tellIfPlacedElsewhere();
}

void TFrmDeskTop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    tellIfPlacedElsewhere();
}

// A window manager may place a window where it likes. The next copy is read
// under the surface where it is, but what lies beyond it stays uncovered.
void TFrmDeskTop::tellIfPlacedElsewhere()
{
    if (!isVisible() || m_placeTold || geometry() == m_askedPlace)
        return;
    m_placeTold = true;
    const QRect placed = geometry();
    Messages::say(QString::asprintf("the window manager put the picture at %d,%d, %d x %d, not over the work area at "
                                    "%d,%d, %d x %d; the copy may not line up with the desktop.",
        placed.x(), placed.y(), placed.width(), placed.height(), m_askedPlace.x(), m_askedPlace.y(),
        m_askedPlace.width(), m_askedPlace.height()));
}

void TFrmDeskTop::CopyDesktop()
{
    // Events run while the desktop settles and while it is read, and a copy
    // pressed meanwhile would only read the same screen again.
    if (m_copying)
        return;
    m_copying = true;
    // With several monitors a panel that comes or goes sends no word.
    fitWorkArea();
    hide();
    const bool paletteAway = WindowManager::putAway(MenuForm);
    if (!paletteAway)
        MenuForm->hide();
    // Hiding sends the unmap requests to the server at once, so whatever lies
    // below has the whole wait to repaint.
    const QDeadlineTimer settled(s_settleTime);
    if (!whileEventsRun([&] { runEventsUntil([] { return false; }, settled); }))
        return;

    Canvas& picture = ImageDeskTop->canvas();
    // The screen under the surface, not the screen's corner: with a panel at
    // the top or left the copy then still lines up with the real desktop.
    const QRect area(ImageDeskTop->mapToGlobal(QPoint(0, 0)), picture.size());
    ScreenRead screen;
    if (!whileEventsRun([&] { screen = s_readScreen(area); }))
        return;
    m_copying = false;
    picture.CopyMode = cmSrcCopy;
    if (screen.image.isNull())
        Messages::say(QStringLiteral("the desktop could not be copied: %1.").arg(screen.failure));
    else
        picture.CopyRect(QRect(QPoint(0, 0), picture.size()), screen.image, QRect(QPoint(0, 0), picture.size()));

    // Back before the surface fills the screen: sway would end a full
    // screen to show a window from its scratchpad.
    if (paletteAway)
        WindowManager::bringBack(MenuForm);
    show();
    if (onXWayland())
        activateWindow();
    MenuForm->show();
    WindowManager::keepAbove(MenuForm, this);
    // Over the surface even where no window manager keeps it on top.
    MenuForm->raise();
}

void TFrmDeskTop::closeEvent(QCloseEvent* event)
{
    // The window manager's close, as Alt+F4 where the surface has the focus
    // (under XWayland), ends the program as it does on the palette, rather
    // than take the copy away alone. Ended from the event loop: the palette
    // lets the surface go as it closes.
    if (event->spontaneous() && MenuForm) {
        event->ignore();
        QMetaObject::invokeMethod(MenuForm, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    QWidget::closeEvent(event);
}

void TFrmDeskTop::showEvent(QShowEvent* event)
{
    // The surface stands in for the desktop: it is no task of its own.
    if (!event->spontaneous())
        WindowManager::skipTaskbarAndPager(this);
    QWidget::showEvent(event);
}

void TFrmDeskTop::SelectToolCursor(const QString& name)
{
    setCursor(Pictures::loadCursor(name, devicePixelRatioF()).value_or(QCursor(Qt::ArrowCursor)));
}

void TFrmDeskTop::ImageDeskTopMouseDown(Qt::MouseButton button, Qt::MouseButtons, int x, int y)
{
    LastX = x;
    LastY = y;
    if (Busy)
        return;
    routeToTools(&ToolButton::down, button == Qt::LeftButton, QPoint(LastX, LastY));
}

void TFrmDeskTop::ImageDeskTopMouseMove(Qt::MouseButtons held, int x, int y)
{
    if (Busy)
        return;
    routeToTools(&ToolButton::move, held.testFlag(Qt::LeftButton), QPoint(x, y));
}

void TFrmDeskTop::ImageDeskTopMouseUp(Qt::MouseButton button, Qt::MouseButtons, int x, int y)
{
    if (Busy)
        return;
    routeToTools(&ToolButton::up, button == Qt::LeftButton, QPoint(x, y));
}

void TFrmDeskTop::routeToTools(ToolHandler ToolButton::*handler, bool leftButton, QPoint at)
{
    if (!leftButton)
        return;
    // Each check reads the buttons afresh: the hammer and the gas let events
    // run, so a tool chosen meanwhile is seen by the checks after them.
    for (const ToolButton& tool : ToolButtons) {
        const ToolHandler act = tool.*handler;
        if (act && (MenuForm->*tool.button)->Down() && !act(*this, tools(QString::fromLatin1(tool.sound)), at))
            return;
    }
}

void TFrmDeskTop::release()
{
    if (m_released)
        return;
    m_released = true;
    hide();
    if (m_operationsLettingEventsRun == 0)
        deleteLater();
}

bool TFrmDeskTop::letEventsRun()
{
    return whileEventsRun([] { QCoreApplication::processEvents(); });
}

bool TFrmDeskTop::whileEventsRun(const std::function<void()>& operation)
{
    // A deletion posted from inside processEvents() can run inside that very
    // call, so the surface only deletes itself once the outermost operation
    // that let events run has come back out.
    ++m_operationsLettingEventsRun;
    operation();
    --m_operationsLettingEventsRun;
    if (!m_released)
        return true;
    if (m_operationsLettingEventsRun == 0)
        deleteLater();
    return false;
}
