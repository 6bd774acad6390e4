/*
 * Keeps images of one size, each beside a mask that settles which pixels show. Adding and
 * replacing both build that pair in masked(), so drawing needs no colour comparison and just
 * follows the mask.
 */
#include "ImageList.h"

ImageList::Masked ImageList::masked(const QImage& bitmap, TColor maskColor) const
{
    Masked result { QImage(m_size, QImage::Format_RGB32), QImage(m_size, QImage::Format_Mono) };
    result.image.fill(Qt::white);
    result.mask.fill(0);
    const QRgb transparent = toQColor(maskColor).rgb();
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    // A smaller bitmap leaves the remainder white and masked out; a larger one is cropped.
    for (int y = 0; y < std::min(m_size.height(), source.height()); ++y) {
        for (int x = 0; x < std::min(m_size.width(), source.width()); ++x) {
            const QRgb pixel = source.pixel(x, y);
            result.image.setPixel(x, y, pixel);
            // Only the colour bits are compared, so alpha plays no part.
            result.mask.setPixel(x, y, (pixel & RGB_MASK) == (transparent & RGB_MASK) ? 0 : 1);
        }
    }
    return result;
}

void ImageList::Add(const QImage& bitmap, TColor maskColor)
{
    // Only whole columns count: a bitmap 40 wide with images of 16 gives two, and the last 8
    // pixels are left.
    for (int left = 0; left + m_size.width() <= bitmap.width(); left += m_size.width())
        m_images.push_back(masked(bitmap.copy(left, 0, m_size.width(), m_size.height()), maskColor));
}

void ImageList::Replace(int index, const QImage& bitmap, TColor maskColor)
{
    m_images.at(index) = masked(bitmap, maskColor);
}

void ImageList::Draw(int index, QImage& bitmap) const
{
    if (bitmap.size() != m_size) {
        bitmap = QImage(m_size, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
    } else if (bitmap.format() != QImage::Format_RGB32) {
        // The loop below writes whole QRgb values, which needs 32-bit pixels.
        bitmap.convertTo(QImage::Format_RGB32);
    }
    const Masked& source = m_images.at(index);
    for (int y = 0; y < m_size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const auto* image = reinterpret_cast<const QRgb*>(source.image.constScanLine(y));
        for (int x = 0; x < m_size.width(); ++x) {
            if (source.mask.pixelIndex(x, y))
                line[x] = image[x];
        }
    }
}
