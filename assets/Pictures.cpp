#include "Pictures.h"

#include "palette/ToolButtons.h"

#include <QBitmap>
#include <QPixmap>

namespace Pictures {

namespace {

QImage loadPicture(const QString& folder, const QString& name)
{
    return QImage(QStringLiteral(":/%1/%2.xpm").arg(folder, name));
}

// Black where the picture is black, white where it is white, and nothing
// outside the mask: the classic two-colour cursor.
QCursor twoColourCursor(const QImage& picture, QPoint hotSpot)
{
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
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotSpot.x(), hotSpot.y());
}

QPixmap transparentWhere(QImage image, QRgb transparent)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & RGB_MASK) == (transparent & RGB_MASK))
                line[x] = 0;
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

std::optional<QCursor> loadCursor(const QString& name)
{
    for (const ToolButton& tool : ToolButtons) {
        if (name != QLatin1String(tool.cursor))
            continue;
        const QImage picture = loadPicture(QStringLiteral("cursors"), name);
        if (picture.isNull())
            return std::nullopt;
        return twoColourCursor(picture, tool.hotSpot);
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
        icon.addPixmap(transparentWhere(glyph.copy(image * side, 0, side, side), transparent), modes[image]);
    return icon;
}

QIcon mainIcon()
{
    return QIcon(QPixmap::fromImage(loadPicture(QStringLiteral("icon"), QStringLiteral("MAINICON"))));
}

} // namespace Pictures
