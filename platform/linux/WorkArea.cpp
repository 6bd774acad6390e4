#include "platform/WorkArea.h"

#include "Struts.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window's 32-bit cardinal (or window) list property; empty when it has
// none.
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // A panel's strut has 12 values; a client list rarely more than a few
    // hundred. The length bounds what a broken property can make us read.
    constexpr uint32_t MostValues = 4096;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, MostValues), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<Strut> strutOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t partial, xcb_atom_t whole)
{
    Strut strut;
    const std::vector<uint32_t> partialValues = cardinals(connection, window, partial, XCB_ATOM_CARDINAL);
    if (partialValues.size() >= 12) {
        std::copy_n(partialValues.begin(), 12, strut.values.begin());
        return strut;
    }
    const std::vector<uint32_t> wholeValues = cardinals(connection, window, whole, XCB_ATOM_CARDINAL);
    if (wholeValues.size() < 4)
        return std::nullopt;
    // An old-style strut reserves its whole edge.
    std::copy_n(wholeValues.begin(), 4, strut.values.begin());
    for (int edge = 0; edge < 4; ++edge)
        strut.values[4 + 2 * edge + 1] = UINT32_MAX;
    return strut;
}

} // namespace

// Qt reads the window manager's work area only while there is one monitor;
// with several it gives the whole monitor, so the panels' own reservations
// (struts) are read from the X server then.
QRect primaryWorkArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect available = screen->availableGeometry();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::screens().size() < 2 || available != screen->geometry() || !x11)
        return available;

    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = atom(connection, "_NET_WM_STRUT");
    std::vector<Strut> struts;
    for (uint32_t window : cardinals(connection, root->root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        if (const std::optional<Strut> strut = strutOf(connection, window, partial, whole))
            struts.push_back(*strut);
    }

    // A screen keeps its top-left corner in the root window's pixels; its
    // size is scaled by its device pixel ratio.
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    const QRect monitor(geometry.topLeft(), QSizeF(QSizeF(geometry.size()) * ratio).toSize());
    const QRect free = freeArea(monitor, struts, QSize(root->width_in_pixels, root->height_in_pixels));
    if (free.isEmpty())
        return available;
    const QPoint offset = free.topLeft() - monitor.topLeft();
    return QRect(geometry.topLeft() + QPointF(QPointF(offset) / ratio).toPoint(), QSizeF(QSizeF(free.size()) / ratio).toSize());
}
