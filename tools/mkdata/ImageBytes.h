#pragma once
// A drawn image as the bytes of a picture file.

#include <cstdint>
#include <vector>

class QImage;

namespace ir::mkdata {

// format "JPG" (quality 0 .. 100) or "PNG"; empty when the image cannot be encoded.
std::vector<std::uint8_t> EncodeImage(const QImage& image, const char* format, int quality = -1);

} // namespace ir::mkdata
