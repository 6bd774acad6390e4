#include "PointerProbe.h"

#include <chrono>
#include <thread>

// Last: Xlib's macros would clash with the Qt headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace std::chrono_literals;

namespace {

// The square watched around the pointer: a line's end covers its centre
// whatever its pen, and the line leads into it from one side.
constexpr int Reach = 2;
constexpr int Side = 2 * Reach + 1;

} // namespace

PointerProbe::PointerProbe()
    : m_display(XOpenDisplay(nullptr))
{
}

PointerProbe::~PointerProbe()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void PointerProbe::press(QPoint at)
{
    XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XSync(m_display, False);
}

void PointerProbe::release()
{
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    XSync(m_display, False);
}

double PointerProbe::moveUntilShown(QPoint to, QRgb colour)
{
    const std::vector<bool> before = ofColour(to, colour);
    const auto sent = std::chrono::steady_clock::now();
    XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), CurrentTime);
    XFlush(m_display);
    while (std::chrono::steady_clock::now() - sent < 1s) {
        const std::vector<bool> now = ofColour(to, colour);
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] && !before[i])
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
        }
        // Often enough to see the change within a fraction of a
        // millisecond, seldom enough to leave the X server to the others.
        std::this_thread::sleep_for(100us);
    }
    return -1;
}

std::vector<bool> PointerProbe::ofColour(QPoint around, QRgb colour) const
{
    std::vector<bool> found(Side * Side, false);
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), around.x() - Reach, around.y() - Reach, Side,
        Side, AllPlanes, ZPixmap);
    if (!image)
        return found;
    for (int y = 0; y < Side; ++y) {
        // On the 24-bit screens the benchmarks run on, a pixel is its
        // colour's red, green and blue.
        for (int x = 0; x < Side; ++x)
            found[y * Side + x] = (XGetPixel(image, x, y) & 0xffffff) == (colour & 0xffffff);
    }
    XDestroyImage(image);
    return found;
}
