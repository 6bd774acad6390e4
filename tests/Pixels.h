/*
 * Makes plain pictures, paints a canvas pixel by pixel and checks pictures for equality, reporting
 * the first pixel that is wrong. Colours are opaque QRgb values, but the comparison looks at red,
 * green and blue alone.
 */
#pragma once

#include "components/Canvas.h"

#include <QImage>
#include <QString>
#include <QTest>

namespace Pixels {

inline const QRgb White = qRgb(255, 255, 255);
inline const QRgb Black = qRgb(0, 0, 0);
inline const QRgb Red = qRgb(255, 0, 0);

// The whole value must match, alpha included: a transparent white pixel of an ARGB picture does
// not count as White.
inline int countOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// A picture of one colour.
inline QImage flat(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Paints every pixel of the canvas in the colour `colourAt(x, y)` gives.
template <typename ColourAt>
void paintPixels(Canvas& canvas, ColourAt colourAt)
{
    QImage source(canvas.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, colourAt(x, y));
    // The canvas is touched once, after `colourAt` has answered for every pixel, so `colourAt` may
    // still read the old picture.
    canvas.CopyRect(source.rect(), source, source.rect());
}

// Empty when the pictures are the same, else where and how they first differ.
inline QString firstDifference(const QImage& actual, const QImage& expected)
{
    // Checked first, because the loops below read `expected` within the bounds of `actual`.
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            // Masking drops alpha, so 0xff0000ff and 0x000000ff are equal; either is printed as
            // 0000ff.
            if ((actual.pixel(x, y) & RGB_MASK) != (expected.pixel(x, y) & RGB_MASK))
                return QStringLiteral("(%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y) & RGB_MASK, 6, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y) & RGB_MASK, 6, 16, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace Pixels

// A macro, since QVERIFY2 returns from the function it stands in: a failure ends the test itself,
// but inside a helper only that helper.
#define COMPARE_PICTURE(actual, expected)                                          \
    do {                                                                           \
        const QString difference = Pixels::firstDifference((actual), (expected));  \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                    \
    } while (false)
