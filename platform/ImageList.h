#pragma once

#include "TColor.h"

#include <QImage>
#include <QSize>

#include <vector>

// Equal-sized images, each with a one-bit mask made from a mask colour when
// it is added: pixels of that colour are transparent when the image is drawn.
class ImageList {
public:
    explicit ImageList(QSize imageSize)
        : m_size(imageSize)
    {
    }

    QSize imageSize() const { return m_size; }
    int Count() const { return int(m_images.size()); }

    // Adds one image per image-wide column of `bitmap`.
    void Add(const QImage& bitmap, TColor maskColor);
    void Replace(int index, const QImage& bitmap, TColor maskColor);

    // Renders image `index` into `bitmap`: the bitmap is first made image
    // sized (a new one starts white; one of that size keeps its pixels), then
    // every pixel that is not masked out replaces the bitmap's.
    void Draw(int index, QImage& bitmap) const;

private:
    struct Masked {
        QImage image;
        QImage mask; // 1 where the image shows
    };

    Masked masked(const QImage& bitmap, TColor maskColor) const;

    QSize m_size;
    std::vector<Masked> m_images;
};
