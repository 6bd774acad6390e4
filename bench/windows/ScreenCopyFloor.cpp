/*
 * Times one BitBlt of the primary screen into a fresh bitmap, GDI setup and cleanup included.
 */
#include "bench/ScreenCopyFloor.h"

#include <QElapsedTimer>

#include <windows.h>

const char* const ScreenCopyFloor::Name = "GDI's copy of the screen into a bitmap";

double ScreenCopyFloor::milliseconds()
{
    QElapsedTimer timer;
    timer.start();
    const HDC screen = GetDC(nullptr);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    // CAPTUREBLT brings layered windows into the copy as well.
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    // DeleteObject fails on a bitmap still selected into a device context.
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return timer.nsecsElapsed() / 1e6;
}
