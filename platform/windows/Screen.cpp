#include "platform/Screen.h"

#include "platform/ScreenGeometry.h"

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

// GDI copies the monitor's device pixels (the program is aware of each
// monitor's scale: its manifest says so) straight into a DIB section, whose
// memory the picture then wraps as it is: 32 bits a pixel, top row first,
// blue byte first, as Qt keeps an RGB32 picture. Qt's own grab reads them
// into a bitmap of the screen's own format and converts them from there into
// a pixmap, which the picture would then copy again.
ScreenRead readPart(const ScreenPart& part)
{
    if (!part.screen)
        return { {}, QStringLiteral("the monitor was taken away") };
    // The screen's device context spans every monitor, from the primary's
    // corner, which is Windows' origin: the area's device pixels are there,
    // as Qt places a window over them.
    const qreal ratio = part.screen->devicePixelRatio();
    const QRect device = deviceArea(*part.screen, part.area);
    const int width = device.width();
    const int height = device.height();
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
    const bool copied = BitBlt(memory, 0, 0, width, height, screenContext, device.x(), device.y(), SRCCOPY | CAPTUREBLT);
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

} // namespace

std::vector<ScreenRead> readScreen(const std::vector<ScreenPart>& parts)
{
    std::vector<ScreenRead> reads;
    reads.reserve(parts.size());
    for (const ScreenPart& part : parts)
        reads.push_back(readPart(part));
    return reads;
}
