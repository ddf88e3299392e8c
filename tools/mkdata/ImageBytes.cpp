/*
 * Encodes a QImage through QImageWriter into an in-memory QBuffer and copies the bytes out; the
 * result is empty when writing fails.
 */
#include "ImageBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace ir::mkdata {

std::vector<std::uint8_t> EncodeImage(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's default in place.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size()};
}

} // namespace ir::mkdata
