#include "platform/WorkArea.h"

#include "Struts.h"
#include "XProperties.h"
#include "platform/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using XProperties::atom;

// A panel's strut has 12 values; a client list rarely more than a few
// hundred.
constexpr std::uint32_t MostValues = 4096;

std::optional<Strut> strutOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t partial, xcb_atom_t whole)
{
    Strut strut;
    const std::vector<uint32_t> partialValues = XProperties::values(connection, window, partial, XCB_ATOM_CARDINAL, MostValues);
    if (partialValues.size() >= 12) {
        std::copy_n(partialValues.begin(), 12, strut.values.begin());
        return strut;
    }
    const std::vector<uint32_t> wholeValues = XProperties::values(connection, window, whole, XCB_ATOM_CARDINAL, MostValues);
    if (wholeValues.size() < 4)
        return std::nullopt;
    // An old-style strut reserves its whole edge.
    std::copy_n(wholeValues.begin(), 4, strut.values.begin());
    for (int edge = 0; edge < 4; ++edge)
        strut.values[4 + 2 * edge + 1] = UINT32_MAX;
    return strut;
}

// The work area that GNOME gives each monitor of the current desktop
// (_GTK_WORKAREAS_D<n>, four values a monitor), where there is one: its own
// panels are no windows with struts.
std::vector<QRect> workAreasOfEachMonitor(xcb_connection_t* connection, xcb_window_t root)
{
    const std::vector<uint32_t> current = XProperties::values(connection, root, atom(connection, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const QByteArray name = "_GTK_WORKAREAS_D" + QByteArray::number(current.empty() ? 0 : current.front());
    const std::vector<uint32_t> values = XProperties::values(connection, root, atom(connection, name.constData()), XCB_ATOM_CARDINAL, MostValues);
    std::vector<QRect> areas;
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
        areas.emplace_back(int(values[i]), int(values[i + 1]), int(values[i + 2]), int(values[i + 3]));
    return areas;
}

// What the panels' own reservations (struts) leave of the monitor.
QRect leftByStruts(xcb_connection_t* connection, const xcb_screen_t* root, const QRect& monitor)
{
    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = atom(connection, "_NET_WM_STRUT");
    std::vector<Strut> struts;
    for (uint32_t window : XProperties::values(connection, root->root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, MostValues)) {
        if (const std::optional<Strut> strut = strutOf(connection, window, partial, whole))
            struts.push_back(*strut);
    }
    return freeArea(monitor, struts, QSize(root->width_in_pixels, root->height_in_pixels));
}

} // namespace

// The window manager's work area (_NET_WORKAREA) is one rectangle over all
// the monitors: it holds for a monitor alone. With several, the desktop's
// work area of each monitor is taken where it gives one (GNOME), and the
// panels' struts elsewhere. All are read afresh each time: Qt keeps the area
// it found when a monitor came, and when one goes.
QRect workArea(const QScreen& screen)
{
    xcb_connection_t* connection = XProperties::connection();
    if (!connection)
        return screen.availableGeometry();
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QRect monitor = deviceArea(screen, screen.geometry());
    QRect free;
    if (QGuiApplication::screens().size() < 2) {
        const std::vector<uint32_t> area = XProperties::values(connection, root->root, atom(connection, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 4);
        free = area.size() < 4 ? monitor : monitor & QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    } else if (const std::vector<QRect> areas = workAreasOfEachMonitor(connection, root->root); !areas.empty()) {
        free = ownWorkArea(monitor, areas);
    } else {
        free = leftByStruts(connection, root, monitor);
    }
    if (free.isEmpty())
        return screen.availableGeometry();
    return logicalArea(screen.geometry(), screen.devicePixelRatio(), free);
}
