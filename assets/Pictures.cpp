#include "Pictures.h"

#include "components/Nearest.h"
#include "palette/ToolButtons.h"

#include <QBitmap>
#include <QPixmap>

#include <initializer_list>

namespace Pictures {

namespace {

QImage loadPicture(const QString& folder, const QString& name)
{
    return QImage(QStringLiteral(":/%1/%2.xpm").arg(folder, name));
}

// `picture` with each pixel grown to `ratio` device pixels by nearest
// neighbour, so that pixel art stays sharp on a scaled screen.
QImage atDeviceScale(const QImage& picture, qreal ratio)
{
    const QSize deviceSize = QSizeF(QSizeF(picture.size()) * ratio).toSize();
    QImage scaled = scaledByNearest(picture, deviceSize);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// Black where the picture is black, white where it is white, and nothing
// outside the mask: the classic two-colour cursor, `ratio` device pixels to
// each of its pixels, with its hot spot where it was in the picture.
QCursor twoColourCursor(const QImage& unscaled, QPoint hotSpot, qreal ratio)
{
    const QImage picture = atDeviceScale(unscaled.convertToFormat(QImage::Format_ARGB32), ratio);
    QImage bits(picture.size(), QImage::Format_MonoLSB);
    QImage mask(picture.size(), QImage::Format_MonoLSB);
    bits.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    mask.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const bool opaque = qAlpha(pixel) != 0;
            mask.setPixel(x, y, opaque ? 1 : 0);
            bits.setPixel(x, y, opaque && qGray(pixel) < 128 ? 1 : 0);
        }
    }
    // The X server takes the hot spot in the cursor's own pixels, and so does
    // Windows. Qt on Windows scales a bitmap to the screen's factor itself,
    // smoothly, unless it says that it is at that scale already.
    bits.setDevicePixelRatio(ratio);
    mask.setDevicePixelRatio(ratio);
    const QPoint deviceHotSpot = QPointF(QPointF(hotSpot) * ratio).toPoint();
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), deviceHotSpot.x(), deviceHotSpot.y());
}

QImage transparentWhere(QImage image, QRgb transparent)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & RGB_MASK) == (transparent & RGB_MASK))
                line[x] = 0;
        }
    }
    return image;
}

// Adds `picture` to the icon once for each of the scales, each grown by
// nearest neighbour: at those scales the icon has the exact size and Qt never
// smooths it.
void addAtScales(QIcon& icon, const QImage& picture, std::initializer_list<qreal> scales, QIcon::Mode mode = QIcon::Normal)
{
    for (const qreal scale : scales)
        icon.addPixmap(QPixmap::fromImage(scaledByNearest(picture, (QSizeF(picture.size()) * scale).toSize())), mode);
}

// What screens are commonly set to.
constexpr std::initializer_list<qreal> ScreenScales = { 1, 1.25, 1.5, 1.75, 2, 2.5, 3 };

} // namespace

std::optional<QCursor> loadCursor(const QString& name, qreal devicePixelRatio)
{
    for (const ToolButton& tool : ToolButtons) {
        if (name != QLatin1String(tool.cursor))
            continue;
        const QImage picture = loadPicture(QStringLiteral("cursors"), name);
        if (picture.isNull())
            return std::nullopt;
        return twoColourCursor(picture, tool.hotSpot, devicePixelRatio);
    }
    return std::nullopt;
}

QImage loadBitmap(const QString& name)
{
    return loadPicture(QStringLiteral("bitmaps"), name);
}

QIcon loadGlyph(const QString& name)
{
    const QImage glyph = loadPicture(QStringLiteral("glyphs"), name);
    if (glyph.isNull())
        return {};
    const QRgb transparent = glyph.pixel(0, glyph.height() - 1);
    const int side = glyph.height();
    const QIcon::Mode modes[] = { QIcon::Normal, QIcon::Disabled };
    QIcon icon;
    for (int image = 0; image < 2 && (image + 1) * side <= glyph.width(); ++image)
        addAtScales(icon, transparentWhere(glyph.copy(image * side, 0, side, side), transparent), ScreenScales, modes[image]);
    return icon;
}

QIcon mainIcon()
{
    QIcon icon;
    // Taskbars pick their size from the window's icons.
    addAtScales(icon, loadPicture(QStringLiteral("icon"), QStringLiteral("MAINICON")), { 1, 2, 3, 4 });
    return icon;
}

} // namespace Pictures
