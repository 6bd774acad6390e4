/*
 * Each atom or property read here sends its request over Qt's own connection and waits for the
 * answer before it returns, so every call costs a round trip to the server.
 */
#include "XProperties.h"

#include <QGuiApplication>

#include <cstring>

namespace XProperties {

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
}

std::vector<std::uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
    xcb_atom_t type, std::uint32_t most)
{
    // The server counts the length to read in 32-bit units, not bytes, so `most` is passed as it
    // is.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The reply gives its length in bytes: a strut of 12 values comes as 48, and 48 / 4 = 12.
    return std::vector<std::uint32_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace XProperties
