/*
 * Keeps pictures beside one-bit masks and paints them onto bitmaps. Add cuts a strip into pieces
 * and Replace takes one whole picture; both go through masked, which settles transparency once, so
 * Draw only has to look up mask bits. Image and mask share one pixel grid, which lets Draw use the
 * same source coordinates for both.
 */
#include "ImageList.h"

#include "Nearest.h"

ImageList::Masked ImageList::masked(const QImage& bitmap, TColor maskColor)
{
    Masked result { bitmap.convertToFormat(QImage::Format_RGB32), QImage(bitmap.size(), QImage::Format_Mono) };
    result.image.setDevicePixelRatio(bitmap.devicePixelRatio());
    result.mask.fill(0);
    // Only the colour bits are compared below, so the alpha byte can't decide a match.
    const QRgb transparent = toQColor(maskColor).rgb();
    for (int y = 0; y < result.image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(result.image.constScanLine(y));
        for (int x = 0; x < result.image.width(); ++x)
            result.mask.setPixel(x, y, (line[x] & RGB_MASK) == (transparent & RGB_MASK) ? 0 : 1);
    }
    return result;
}

void ImageList::Add(const QImage& bitmap, TColor maskColor)
{
    // A remainder narrower than one image is dropped: a 70-pixel strip of 32-pixel images yields
    // two.
    for (int left = 0; left + m_size.width() <= bitmap.width(); left += m_size.width()) {
        QImage image(m_size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QImage column = bitmap.copy(left, 0, m_size.width(), std::min(m_size.height(), bitmap.height()));
        for (int y = 0; y < column.height(); ++y)
            for (int x = 0; x < column.width(); ++x)
                image.setPixel(x, y, column.pixel(x, y));
        m_images.push_back(masked(image, maskColor));
    }
}

void ImageList::Replace(int index, const QImage& bitmap, TColor maskColor)
{
    // The call to at throws for an index not yet added, so this can't extend the list.
    m_images.at(index) = masked(bitmap, maskColor);
}

void ImageList::Draw(int index, QImage& bitmap) const
{
    const Masked& source = m_images.at(index);
    if (bitmap.isNull() || bitmap.deviceIndependentSize().toSize() != m_size) {
        bitmap = QImage(source.image.size(), QImage::Format_RGB32);
        bitmap.setDevicePixelRatio(source.image.devicePixelRatio());
        bitmap.fill(Qt::white);
    } else if (bitmap.format() != QImage::Format_RGB32) {
        // The loop below writes whole QRgb values, so each pixel must take 32 bits.
        bitmap.convertTo(QImage::Format_RGB32);
    }
    const QSize from = source.image.size();
    for (int y = 0; y < bitmap.height(); ++y) {
        const int sourceY = nearestSource(y, bitmap.height(), from.height());
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const auto* image = reinterpret_cast<const QRgb*>(source.image.constScanLine(sourceY));
        for (int x = 0; x < bitmap.width(); ++x) {
            const int sourceX = nearestSource(x, bitmap.width(), from.width());
            if (source.mask.pixelIndex(sourceX, sourceY))
                line[x] = image[sourceX];
        }
    }
}
