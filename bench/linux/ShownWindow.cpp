#include "bench/ShownWindow.h"

#include <vector>

// Last: Xlib's macros would clash with the Qt headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window's property as raw bytes, empty when it has none.
QByteArray property(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType;
    int format;
    unsigned long count;
    unsigned long remaining;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actualType, &format,
            &count, &remaining, &data)
            != Success
        || !data)
        return {};
    // Xlib hands 32-bit items over as longs.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count * itemSize));
    XFree(data);
    return bytes;
}

std::vector<Window> clients(Display* display)
{
    const QByteArray list = property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    const auto* ids = reinterpret_cast<const Window*>(list.constData());
    return std::vector<Window>(ids, ids + list.size() / sizeof(Window));
}

bool showsTitle(Display* display, Window window, const QByteArray& title)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    return property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False)) == title;
}

} // namespace

ShownWindows::ShownWindows()
    : m_connection(XOpenDisplay(nullptr))
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows may go while they are asked about
}

ShownWindows::~ShownWindows()
{
    if (m_connection)
        XCloseDisplay(static_cast<Display*>(m_connection));
}

bool ShownWindows::isOpen() const
{
    return m_connection;
}

// Through the window manager's client list: a window it manages and the
// server shows.
bool ShownWindows::shows(const QByteArray& title)
{
    auto* display = static_cast<Display*>(m_connection);
    for (Window window : clients(display)) {
        if (showsTitle(display, window, title))
            return true;
    }
    return false;
}
