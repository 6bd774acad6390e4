#include "platform/WindowManager.h"

#include "SwayCommands.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_connection_t* xConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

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

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    std::free(reply);
    return found;
}

// The X server speaks in device pixels, Qt's windows in logical ones. A
// screen's top-left corner is the same in both; from there its device pixels
// are its device pixel ratio to a logical pixel.
QPoint toLogical(QPoint native, const QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        if (QRect(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize()).contains(native))
            return logical.topLeft() + (QPointF(native - logical.topLeft()) / ratio).toPoint();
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

} // namespace

void WindowManager::titleBarOnly(QWidget* window, bool closable)
{
    xcb_connection_t* connection = xConnection();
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
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return window->pos();
    const auto id = xWindow(window);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return window->pos();
    xcb_translate_coordinates_reply_t* translated = xcb_translate_coordinates_reply(connection,
        xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
    const QPoint position = translated ? toLogical(QPoint(translated->dst_x, translated->dst_y), window) : window->pos();
    std::free(translated);
    std::free(geometry);
    return position;
}

QMargins WindowManager::frameExtents(const QWidget* window)
{
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return {};
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0,
        xWindow(window), extents, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    QMargins frame;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // Left, right, top, bottom.
        frame = QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
    }
    std::free(reply);
    return toLogical(frame, window);
}

namespace {

// A sway command for one X window, which sway knows by its X id.
bool runForWindow(const QWidget* window, const char* command)
{
    return xConnection()
        && SwayCommands::run("[id=" + QByteArray::number(xWindow(window)) + "] " + QByteArray(command));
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

void WindowManager::keepAbove(QWidget* above, QWidget* below)
{
    // Asked of the window shown longest: sway knows a window only once it
    // has drawn it.
    if (!runForWindow(above, "nop"))
        return;
    below->setWindowState(below->windowState() | Qt::WindowFullScreen);
    // Written here, not through Qt, which takes it away from a main window
    // each time it shows one.
    const xcb_window_t owner = xWindow(below);
    xcb_change_property(xConnection(), XCB_PROP_MODE_REPLACE, xWindow(above), XCB_ATOM_WM_TRANSIENT_FOR,
        XCB_ATOM_WINDOW, 32, 1, &owner);
    xcb_flush(xConnection());
}

void WindowManager::skipTaskbarAndPager(QWidget* window)
{
    xcb_connection_t* connection = xConnection();
    if (!connection)
        return;
    const xcb_window_t id = xWindow(window);
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    // Added to whatever the state holds; Qt adds its own to these when it
    // maps the window.
    std::vector<xcb_atom_t> states;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        if (reply->format == 32)
            states.assign(held, held + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    for (const char* name : { "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" }) {
        const xcb_atom_t skip = atom(connection, name);
        if (std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}
