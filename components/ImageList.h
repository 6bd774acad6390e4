#pragma once

#include "TColor.h"

#include <QImage>
#include <QSize>

#include <vector>

// Images of one logical size, each with a one-bit mask made from a mask
// colour when it is added: pixels of that colour are transparent when the
// image is drawn. An image may hold more device pixels than its logical size
// (one saved from a picture on a scaled screen); drawing scales every image
// to the target's device pixels by nearest neighbour, never smoothed.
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
    // `bitmap` is kept with its own device pixels.
    void Replace(int index, const QImage& bitmap, TColor maskColor);

    // Renders image `index` into `bitmap`: a bitmap of the images' logical
    // size keeps its pixels and device pixel ratio; any other is first made
    // a white one with the image's own device pixels. Then every device
    // pixel whose image pixel is not masked out takes that pixel.
    void Draw(int index, QImage& bitmap) const;

private:
    struct Masked {
        QImage image;
        QImage mask; // 1 where the image shows
    };

    static Masked masked(const QImage& bitmap, TColor maskColor);

    QSize m_size;
    std::vector<Masked> m_images;
};
