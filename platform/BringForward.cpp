/*
 * Restores a minimised window, shows and raises it, and activates it last.
 */
#include "WindowManager.h"

#include <QWidget>

void WindowManager::bringForward(QWidget* window, const UserStart& start)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    activate(window, start);
}
