#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace corvane {

/// `image` scaled to exactly `width` × `height` pixels (smoothly, aspect ratio
/// not kept); none for an empty image or a size below 1.
std::optional<QImage> resized(const QImage& image, int width, int height);

/// The PNG encoding of `image`; none when it is empty or cannot be encoded.
std::optional<QByteArray> pngData(const QImage& image);

/// Decodes an image file's bytes (any format the image plugins read); none
/// when they are no image. Images that would need more than `maxMegabytes`
/// of memory are refused rather than decoded.
std::optional<QImage> decodedImage(const QByteArray& bytes, int maxMegabytes = 64);

} // namespace corvane
