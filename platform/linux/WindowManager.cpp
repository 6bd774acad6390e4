#include "platform/WindowManager.h"

#include "SwayCommands.h"
#include "XProperties.h"
#include "platform/ScreenGeometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using XProperties::atom;
using XProperties::Reply;

// The window's X id, its window made first if need be. A widget asked for
// its winId() is marked native, and Qt then makes every child of its parent
// widget native too: the palette's buttons became X windows of their own
// once the width dialog, which the palette owns, had been asked. A window
// made outright is not marked.
xcb_window_t xWindow(const QWidget* window)
{
    // QWidget::create() is for subclasses to call; its pointer, taken
    // through one, is QWidget's own and calls it on any widget.
    struct Maker : QWidget {
        using QWidget::create;
    };
    if (!window->testAttribute(Qt::WA_WState_Created))
        (const_cast<QWidget*>(window)->*&Maker::create)(0, true, true);
    return static_cast<xcb_window_t>(window->internalWinId());
}

// The X server speaks in device pixels, Qt's windows in logical ones. A
// screen's top-left corner is the same in both; from there its device pixels
// are its device pixel ratio to a logical pixel.
QPoint toLogical(QPoint native, const QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (deviceArea(*screen, screen->geometry()).contains(native))
            return logicalArea(screen->geometry(), screen->devicePixelRatio(), QRect(native, QSize(1, 1))).topLeft();
    }
    // Off every screen: where the window's own screen's scale puts it.
    return (QPointF(native) / window->devicePixelRatioF()).toPoint();
}

QMargins toLogical(QMargins native, const QWidget* window)
{
    const qreal ratio = window->devicePixelRatioF();
    const auto side = [ratio](int pixels) { return qRound(pixels / ratio); };
    return QMargins(side(native.left()), side(native.top()), side(native.right()), side(native.bottom()));
}

// The Motif window manager hints, which most X11 window managers read: which
// functions they offer for the window and which parts of the frame they draw.
constexpr std::uint32_t FunctionsGiven = 1u << 0, DecorationsGiven = 1u << 1;
constexpr std::uint32_t MoveFunction = 1u << 2, CloseFunction = 1u << 5;
constexpr std::uint32_t BorderDecoration = 1u << 1, TitleDecoration = 1u << 3;

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? geometry->root : xcb_window_t { XCB_WINDOW_NONE };
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether the window manager says it takes the request `name`.
bool windowManagerTakes(xcb_connection_t* connection, xcb_window_t root, const char* name)
{
    const std::vector<std::uint32_t> supported
        = XProperties::values(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    return std::find(supported.begin(), supported.end(), atom(connection, name)) != supported.end();
}

// The time of the user's act that a startup id carries after "_TIME".
std::optional<xcb_timestamp_t> timeOfStart(const QByteArray& startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    bool read = false;
    const uint time = at < 0 ? 0 : startupId.mid(at + 5).toUInt(&read);
    return read && time != XCB_CURRENT_TIME ? std::optional<xcb_timestamp_t>(time) : std::nullopt;
}

// The X server's time now, through a connection of its own: Qt's reads
// every event that would tell it. A property appended with nothing changes
// nothing, and the server stamps its notice of it with its time.
xcb_timestamp_t serverTimeNow()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    xcb_screen_iterator_t screens {};
    if (!xcb_connection_has_error(connection))
        screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < screenNumber && screens.rem; ++skipped)
        xcb_screen_next(&screens);
    if (screens.rem) {
        const xcb_window_t window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const bool notice = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (notice)
                now = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (notice)
                break;
        }
    }
    xcb_disconnect(connection);
    return now;
}

// Tells the desktop that the start with this id is over, as the startup
// notification messages say it, so that it stops showing it as starting.
void endStartup(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const QByteArray& startupId)
{
    QByteArray message = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += "\"";
    message += '\0';
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    const xcb_atom_t first = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    constexpr qsizetype Part = sizeof event.data.data8;
    for (qsizetype at = 0; at < message.size(); at += Part) {
        event.type = at == 0 ? first : more;
        std::memset(event.data.data8, 0, Part);
        std::memcpy(event.data.data8, message.constData() + at, std::min(Part, message.size() - at));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

} // namespace

WindowManager::UserStart WindowManager::thisStart()
{
    return { qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN") };
}

void WindowManager::activate(QWidget* window, const UserStart& start)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection) {
        // Qt on Wayland asks to be activated with the token it finds here,
        // and takes it away.
        if (!start.activationToken.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", start.activationToken);
        window->activateWindow();
        return;
    }
    const xcb_window_t id = xWindow(window);
    const xcb_window_t root = rootOf(connection, id);
    // Qt would ask with the time of the last event it had, which a window
    // manager that keeps programs from taking the focus takes for an act
    // older than the user's last in another window.
    const std::optional<xcb_timestamp_t> started = timeOfStart(start.startupId);
    const xcb_timestamp_t time = started ? *started : serverTimeNow();
    if (windowManagerTakes(connection, root, "_NET_ACTIVE_WINDOW")) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atom(connection, "_NET_ACTIVE_WINDOW");
        // Asked by an application, at the time of the user's act.
        event.data.data32[0] = 1;
        event.data.data32[1] = time;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    } else if (isViewable(connection, id)) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, id, time);
    } else {
        // Qt gives the focus once the window is on the screen.
        window->activateWindow();
    }
    if (!start.startupId.isEmpty())
        endStartup(connection, root, id, start.startupId);
    xcb_flush(connection);
}

void WindowManager::titleBarOnly(QWidget* window, bool closable)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection)
        return;
    const xcb_window_t id = xWindow(window);
    const xcb_atom_t motifHints = atom(connection, "_MOTIF_WM_HINTS");
    // Each box named by what it is: some window managers ignore the bit
    // that would mean "all but these".
    const std::array<std::uint32_t, 5> hints {
        FunctionsGiven | DecorationsGiven,
        MoveFunction | (closable ? CloseFunction : 0u),
        BorderDecoration | TitleDecoration,
        0,
        0,
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motifHints, motifHints, 32, hints.size(), hints.data());
    xcb_flush(connection);
}

QPoint WindowManager::clientPosition(const QWidget* window)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection)
        return window->pos();
    const auto id = xWindow(window);
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE)
        return window->pos();
    const Reply<xcb_translate_coordinates_reply_t> translated(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    return translated ? toLogical(QPoint(translated->dst_x, translated->dst_y), window) : window->pos();
}

QMargins WindowManager::frameExtents(const QWidget* window)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection)
        return {};
    const std::vector<std::uint32_t> sides = XProperties::values(
        connection, xWindow(window), atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (sides.size() != 4)
        return toLogical(QMargins(), window);
    // Left, right, top, bottom.
    return toLogical(QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])), window);
}

namespace {

// A sway command for one X window, which sway knows by its X id.
bool runForWindow(const QWidget* window, const QByteArray& command)
{
    return XProperties::connection()
        && SwayCommands::run("[id=" + QByteArray::number(xWindow(window)) + "] " + command);
}

// The command for the window as soon as sway knows the window: now, or at
// one of the next tries, 20 ms apart.
void runOnceSwayKnows(const QPointer<QWidget>& window, const QByteArray& command, int tries)
{
    if (!window || runForWindow(window, command) || tries == 0)
        return;
    QTimer::singleShot(20, window, [window, command, tries] { runOnceSwayKnows(window, command, tries - 1); });
}

// sway (1.10) centres a floating window's picture in its frame by the size
// the window has drawn at, which it forgets when the window is hidden, and
// centres it again only when it arranges the window anew. A window shown
// anew whose first drawing sway had not measured yet is drawn half its size
// down and right of where sway has it, over black, and the pointer over the
// rest of it reaches nothing. As soon as sway has the window on the screen
// (it names only those) it is drawn once more, for sway to measure, and then
// given no frame, which it asks for anyway, so that sway arranges it again
// and centres the picture by the size it now knows.
void recentreOnceShown(QWidget* window)
{
    constexpr int Interval = 20;
    // A window that sway has not shown in 2 s never will.
    constexpr int Tries = 100;
    auto* timer = new QTimer(window);
    timer->setInterval(Interval);
    QObject::connect(timer, &QTimer::timeout, timer, [window, timer, left = Tries, redrawn = false]() mutable {
        if (!window->isVisible() || --left == 0) {
            timer->deleteLater();
        } else if (redrawn) {
            runForWindow(window, "border none");
            timer->deleteLater();
        } else if (runForWindow(window, "nop")) {
            window->update();
            redrawn = true;
        }
    });
    timer->start();
}

} // namespace

bool WindowManager::putAway(QWidget* window)
{
    return runForWindow(window, "move scratchpad");
}

void WindowManager::bringBack(QWidget* window)
{
    // Should sway no longer answer, the window is shown anew rather than
    // lost.
    if (runForWindow(window, "scratchpad show"))
        return;
    window->hide();
    window->show();
}

// sway makes a window full screen on the output it maps it on, the focused
// one, whatever place it asked for. With one output, Qt's state says it;
// with several, sway's own commands move the window to its output and fill
// that, once sway knows the window, a moment after it is shown: Qt's word
// would reach sway through the X server, after them or before.
void WindowManager::fillMonitor(QWidget* window, QPoint at)
{
    if (!XProperties::connection() || !SwayCommands::run("nop"))
        return;
    if (QGuiApplication::screens().size() < 2) {
        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    } else {
        runOnceSwayKnows(window, "fullscreen disable, move absolute position " + QByteArray::number(at.x()) + " "
                + QByteArray::number(at.y()) + ", fullscreen enable", 50);
    }
    recentreOnceShown(window);
}

void WindowManager::keepAbove(QWidget* above, QWidget* below)
{
    // Asked of the window shown longest: sway knows a window only once it
    // has drawn it.
    if (!runForWindow(above, "nop"))
        return;
    // Written here, not through Qt, which takes it away from a main window
    // each time it shows one.
    const xcb_window_t owner = xWindow(below);
    xcb_change_property(XProperties::connection(), XCB_PROP_MODE_REPLACE, xWindow(above), XCB_ATOM_WM_TRANSIENT_FOR,
        XCB_ATOM_WINDOW, 32, 1, &owner);
    xcb_flush(XProperties::connection());
}

void WindowManager::skipTaskbarAndPager(QWidget* window)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection)
        return;
    const xcb_window_t id = xWindow(window);
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    // Added to whatever the state holds; Qt adds its own to these when it
    // maps the window.
    std::vector<xcb_atom_t> states = XProperties::values(connection, id, state, XCB_ATOM_ATOM, 64);
    for (const char* name : { "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" }) {
        const xcb_atom_t skip = atom(connection, name);
        if (std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

void WindowManager::castNoShadow(QWidget* window)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection)
        return;
    const std::array<std::uint32_t, 4> none {};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xWindow(window), atom(connection, "_GTK_FRAME_EXTENTS"),
        XCB_ATOM_CARDINAL, 32, none.size(), none.data());
    xcb_flush(connection);
}
