#pragma once

#include <QPoint>
#include <QRgb>

#include <vector>

struct _XDisplay;

// Real pointer input through the X server, and the screen as the server
// holds it: how long a motion takes to show on the screen. It has its own
// connection to the display, so it can run on a thread of its own while the
// program under test runs its event loop.
class PointerProbe {
public:
    PointerProbe();
    ~PointerProbe();
    PointerProbe(const PointerProbe&) = delete;
    PointerProbe& operator=(const PointerProbe&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // Moves the pointer there and holds the left button down.
    void press(QPoint at);
    void release();
    // Moves the pointer to `to` and waits until a pixel within two pixels of
    // it that was not `colour` before the motion is; returns the
    // milliseconds that took, or a negative number if it never happened
    // within a second.
    double moveUntilShown(QPoint to, QRgb colour);

private:
    std::vector<bool> ofColour(QPoint around, QRgb colour) const;

    _XDisplay* m_display;
};
