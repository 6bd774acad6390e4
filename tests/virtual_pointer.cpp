// A pointer that a Wayland compositor of the wlroots family takes for a real
// one on its own seat (the wlr virtual pointer protocol): the compositor
// itself then decides what a press focuses and raises, as it does for a
// user's mouse, where input sent to XWayland alone would pass it by.
//
//   virtual_pointer WIDTH HEIGHT
//
// reads one command a line from standard input and answers "done" on
// standard output once the compositor has handled it:
//
//   move X Y      the pointer to X,Y of the WIDTH x HEIGHT layout
//   press         the left button down
//   release       the left button up
//
// The protocol's description is written out here: no package of the release
// carries it.
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

extern const wl_interface pointerInterface;

// libwayland takes the tables as writable, and never writes them.
const wl_interface* noTypes[5] = {};
const wl_interface* createTypes[] = { &wl_seat_interface, &pointerInterface };

// Its requests in the protocol's order: each one's opcode is its place.
const wl_message pointerRequests[] = {
    { "motion", "uff", noTypes },
    { "motion_absolute", "uuuuu", noTypes },
    { "button", "uuu", noTypes },
    { "axis", "uuf", noTypes },
    { "frame", "", noTypes },
    { "axis_source", "u", noTypes },
    { "axis_stop", "uu", noTypes },
    { "axis_discrete", "uufi", noTypes },
    { "destroy", "", noTypes },
};
constexpr std::uint32_t MotionAbsolute = 1, Button = 2, Frame = 4, Destroy = 8;

const wl_interface pointerInterface = { "zwlr_virtual_pointer_v1", 1, 9, pointerRequests, 0, nullptr };

const wl_message managerRequests[] = {
    { "create_virtual_pointer", "?on", createTypes },
    { "destroy", "", noTypes },
};
constexpr std::uint32_t CreateVirtualPointer = 0;

const wl_interface managerInterface = { "zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr };

// linux/input-event-codes.h
constexpr std::uint32_t LeftButton = 0x110;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}

void withdrawn(void*, wl_registry*, std::uint32_t) { }

const wl_registry_listener registryListener = { announced, withdrawn };

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: virtual_pointer WIDTH HEIGHT\n");
        return 2;
    }
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::perror("virtual_pointer: no Wayland display");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer on a seat\n");
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_flags(globals.manager, CreateVirtualPointer, &pointerInterface, 1, 0,
        globals.seat, nullptr);
    std::uint32_t time = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        // Each event a millisecond after the one before, as a real device
        // stamps them.
        ++time;
        if (command == "move") {
            std::uint32_t x = 0, y = 0;
            words >> x >> y;
            // At the middle of the pixel: the compositor scales the position
            // to its layout in floating point and rounds down, so the pixel's
            // own corner could land one short.
            wl_proxy_marshal_flags(pointer, MotionAbsolute, nullptr, 1, 0, time, 2 * x + 1, 2 * y + 1, 2 * width, 2 * height);
        } else if (command == "press" || command == "release") {
            const std::uint32_t state = command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
            wl_proxy_marshal_flags(pointer, Button, nullptr, 1, 0, time, LeftButton, state);
        } else {
            std::fprintf(stderr, "virtual_pointer: no such command: %s\n", line.c_str());
            return 2;
        }
        wl_proxy_marshal_flags(pointer, Frame, nullptr, 1, 0);
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "virtual_pointer: the compositor went away\n");
            return 1;
        }
        std::cout << "done" << std::endl;
    }
    wl_proxy_marshal_flags(pointer, Destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_disconnect(display);
    return 0;
}
