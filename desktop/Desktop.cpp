#include "Desktop.h"

#include "assets/Pictures.h"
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

#include <utility>

TFrmDeskTop* FrmDeskTop = nullptr;
bool Busy = false;

TFrmDeskTop::TFrmDeskTop(QScreen* monitor)
    : ImageDeskTop(new TImage(this))
    , m_monitor(monitor)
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
    m_placeSettles.setSingleShot(true);
    m_placeSettles.setInterval(1000);
    connect(&m_placeSettles, &QTimer::timeout, this, &TFrmDeskTop::tellIfPlacedElsewhere);
    setScreen(monitor);
    connect(monitor, &QScreen::availableGeometryChanged, this, &TFrmDeskTop::fitWorkArea);
    fitWorkArea();
    FormCreate();
}

ToolContext TFrmDeskTop::tools(const QString& sound)
{
    return {
        picture(),
        programSounds(),
        [this] { return ImageDeskTop->size(); },
        [this] { return letEventsRun(); },
        [this](bool busy) {
            Busy = busy;
            m_holdsBusy = busy;
        },
        sound,
    };
}

void TFrmDeskTop::FormCreate()
{
    bomb.LoadBombFrames();
}

void TFrmDeskTop::fitWorkArea()
{
    if (!m_monitor)
        return;
    const QRect area = workArea(*m_monitor);
    if (area.isEmpty())
        return;
    // Of a fixed size, which a tiling window manager (sway) takes for a
    // window that floats where it is put, instead of one to tile.
    m_askedPlace = area;
    setFixedSize(area.size());
    move(area.topLeft());
}

// A window manager may place a window where it likes, and some place it
// first where they like and then where it asked to be (sway, with several
// outputs): the place is judged once the surface has stood still a second.
void TFrmDeskTop::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_placeSettles.start();
}

void TFrmDeskTop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_placeSettles.start();
}

// The next copy is read under the surface where it is, but what lies beyond
// it stays uncovered.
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

void TFrmDeskTop::hideForCopy()
{
    fitWorkArea();
    hide();
}

QRect TFrmDeskTop::pictureArea()
{
    // The picture made by the first copy keeps its size for later copies,
    // even where a panel came or went meanwhile; only a monitor of another
    // size or scale gets a new one, at the monitor's own scale, which the
    // surface takes as it is shown there.
    const MonitorShape shape { m_monitor->geometry().size(), m_monitor->devicePixelRatio() };
    if (!m_pictureMadeFor || *m_pictureMadeFor != shape) {
        layout()->activate();
        ImageDeskTop->fitCanvas(shape.ratio);
        m_pictureMadeFor = shape;
    }
    // The screen under the surface, not the screen's corner: with a panel at
    // the top or left the copy then still lines up with the real desktop.
    return QRect(ImageDeskTop->mapToGlobal(QPoint(0, 0)), picture().size());
}

void TFrmDeskTop::takeCopy(const ScreenRead& screen)
{
    Canvas& canvas = picture();
    canvas.CopyMode = cmSrcCopy;
    if (screen.image.isNull())
        Messages::say(QStringLiteral("the desktop could not be copied: %1.").arg(screen.failure));
    else
        canvas.CopyRect(QRect(QPoint(0, 0), canvas.size()), screen.image, QRect(QPoint(0, 0), canvas.size()));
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
    if (!event->spontaneous()) {
        WindowManager::skipTaskbarAndPager(this);
        WindowManager::castNoShadow(this);
    }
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
    if (std::exchange(m_holdsBusy, false))
        Busy = false;
    hide();
    if (m_operationsLettingEventsRun == 0)
        deleteLater();
}

TFrmDeskTop::Hold::Hold(TFrmDeskTop& surface)
    : m_surface(surface)
{
    ++m_surface.m_operationsLettingEventsRun;
}

// A deletion posted from inside processEvents() can run inside that very
// call, so the surface only deletes itself once the outermost operation that
// let events run has come back out.
TFrmDeskTop::Hold::~Hold()
{
    if (--m_surface.m_operationsLettingEventsRun == 0 && m_surface.m_released)
        m_surface.deleteLater();
}

bool TFrmDeskTop::letEventsRun()
{
    return whileEventsRun([] { QCoreApplication::processEvents(); });
}

bool TFrmDeskTop::whileEventsRun(const std::function<void()>& operation)
{
    {
        const Hold hold(*this);
        operation();
    }
    return !m_released;
}
