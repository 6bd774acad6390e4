#include "platform/WindowManager.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <windows.h>

void WindowManager::titleBarOnly(QWidget* window, bool closable)
{
    // On Windows the close box belongs to the window menu: a window without
    // the one has neither, nor the icon that opens the menu. A fixed-size
    // dialog frame instead of a sizing border, which shows resize arrows at
    // its edges even when the window keeps its size.
    Qt::WindowFlags flags = window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::MSWindowsFixedSizeDialogHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    flags.setFlag(Qt::WindowSystemMenuHint, closable);
    flags.setFlag(Qt::WindowCloseButtonHint, closable);
    window->setWindowFlags(flags);
}

void WindowManager::skipTaskbarAndPager(QWidget* window)
{
    // A tool window has no taskbar button and is left out of Alt+Tab. Set
    // on the window before it is shown, which the taskbar then heeds. Only
    // Qt's Windows platform has a Windows window to set it on.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    const auto handle = reinterpret_cast<HWND>(window->winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    if (!(style & WS_EX_TOOLWINDOW))
        SetWindowLongPtrW(handle, GWL_EXSTYLE, style | WS_EX_TOOLWINDOW);
}

// Windows keeps a hidden window where it was, and tells Qt exactly where
// that is.
QPoint WindowManager::clientPosition(const QWidget* window)
{
    return window->geometry().topLeft();
}

QMargins WindowManager::frameExtents(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Windows lets the later start hand the foreground on itself
// (AllowSetForegroundWindow); a desktop gives it nothing else to pass on.
WindowManager::UserStart WindowManager::thisStart()
{
    return {};
}

void WindowManager::activate(QWidget* window, const UserStart&)
{
    window->activateWindow();
}

// A topmost window stays above the others wherever it is clicked, and a
// hidden window comes back where it was.
bool WindowManager::putAway(QWidget*)
{
    return false;
}

void WindowManager::bringBack(QWidget*) { }

void WindowManager::fillMonitor(QWidget*, QPoint) { }

void WindowManager::castNoShadow(QWidget*) { }

void WindowManager::keepAbove(QWidget*, QWidget*) { }
