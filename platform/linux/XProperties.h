#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// What the program reads of the X server and writes to it beyond Qt: the
// connection, atoms and windows' properties, each one way.
namespace XProperties {

// Qt's connection to the X server, or null on another window system.
xcb_connection_t* connection();

// A reply of the X server, freed as the C library frees it.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The atom of `name`, made if the server has none yet (the properties and
// messages the program writes need it); XCB_ATOM_NONE if the server does
// not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// A window's property of 32-bit values of `type` (CARDINAL, WINDOW, ATOM),
// at most `most` of them; empty when the window has none, or one of another
// type or shape. The bound keeps a broken property from making us read much.
std::vector<std::uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
    xcb_atom_t type, std::uint32_t most);

} // namespace XProperties
