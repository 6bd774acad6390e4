/*
 * Undoes minimising through an event filter, and brings a window forward with Qt's own calls
 * before activate gives it the focus.
 */
#include "platform/WindowManager.h"

#include <QEvent>
#include <QWidget>

namespace {

class MinimisingUndone : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            // Clearing the flag changes the state again; that second event finds it unset, which
            // ends the round.
            if (window->windowState().testFlag(Qt::WindowMinimized))
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        }
        return false;
    }
};

} // namespace

void WindowManager::keepFromMinimising(QWidget* window)
{
    // The window owns the filter, so both end together.
    window->installEventFilter(new MinimisingUndone(window));
}

void WindowManager::bringForward(QWidget* window, const UserStart& start)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    activate(window, start);
}
