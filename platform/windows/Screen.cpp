#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>

#include <windows.h>

namespace {

void deleteBitmap(void* bitmap)
{
    DeleteObject(static_cast<HBITMAP>(bitmap));
}

QString windowsError()
{
    return QStringLiteral("error %1").arg(GetLastError());
}

} // namespace

// GDI copies the screen's device pixels (the program is aware of each
// monitor's scale: its manifest says so) straight into a DIB section, whose
// memory the picture then wraps as it is: 32 bits a pixel, top row first,
// blue byte first, as Qt keeps an RGB32 picture. Qt's own grab reads them
// into a bitmap of the screen's own format and converts them from there into
// a pixmap, which the picture would then copy again.
ScreenRead readScreen(const QRect& area)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return { {}, QStringLiteral("there is no screen") };
    // Device pixels from the primary monitor's corner, which is always
    // Windows' origin; place and size scaled on their own, as Qt's grab
    // scales them, so that the size is the picture's.
    const qreal ratio = screen->devicePixelRatio();
    const QPointF logical = area.topLeft() - screen->geometry().topLeft();
    const QPoint from(qRound(logical.x() * ratio), qRound(logical.y() * ratio));
    const int width = qRound(area.width() * ratio);
    const int height = qRound(area.height() * ratio);
    if (width <= 0 || height <= 0)
        return { {}, QStringLiteral("there is nothing to read of the screen") };

    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    const HDC screenContext = GetDC(nullptr);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screenContext, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        const QString why = windowsError();
        ReleaseDC(nullptr, screenContext);
        return { {}, QStringLiteral("there is no memory for a picture of the screen (%1)").arg(why) };
    }
    const HDC memory = CreateCompatibleDC(screenContext);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screenContext, from.x(), from.y(), SRCCOPY | CAPTUREBLT);
    const QString why = copied ? QString() : windowsError();
    SelectObject(memory, before);
    DeleteDC(memory);
    ReleaseDC(nullptr, screenContext);
    if (!copied) {
        DeleteObject(bitmap);
        return { {}, QStringLiteral("Windows does not let the program read the screen (%1)").arg(why) };
    }
    // What GDI may still have queued is written before the memory is read.
    GdiFlush();
    // GDI leaves each pixel's fourth byte 0; an RGB32 picture keeps it 0xff.
    auto* pixel = static_cast<std::uint32_t*>(bits);
    for (std::uint32_t* const end = pixel + std::size_t(width) * std::size_t(height); pixel != end; ++pixel)
        *pixel |= 0xff000000u;
    // The picture deletes the bitmap once nothing holds its pixels any more.
    QImage image(static_cast<uchar*>(bits), width, height, qsizetype(width) * 4, QImage::Format_RGB32, deleteBitmap,
        bitmap);
    image.setDevicePixelRatio(ratio);
    return { image, {} };
}
