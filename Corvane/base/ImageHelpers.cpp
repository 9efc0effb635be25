/*
 * Wraps Qt image scaling, PNG encoding and decoding so that each failure comes back as an empty
 * optional rather than a null image or empty bytes.
 */
#include "base/ImageHelpers.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace corvane {

std::optional<QImage> resized(const QImage& image, int width, int height) {
    if (image.isNull() || width < 1 || height < 1)
        return std::nullopt;
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return std::nullopt;
    return scaled;
}

std::optional<QByteArray> pngData(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Naming the format makes the output PNG, whatever the buffer holds.
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

std::optional<QImage> decodedImage(const QByteArray& bytes, int maxMegabytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // The limit is in megabytes; an image whose decoded size would exceed it makes read() return a
    // null image, which is handled below as none.
    reader.setAllocationLimit(maxMegabytes);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace corvane
