/*
 * Reads a picture file whole into memory. The kind comes from the lower-cased extension, the size
 * is checked against the caller's limit, and result tells which step stopped the read.
 */
#include "library/models/PictureFile.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <system_error>

namespace ir::library {

PictureFile loadPictureFile(const std::filesystem::path& file, std::size_t limit) {
    PictureFile picture;
    std::error_code error;
    // A missing path, or one that is not a regular file, leaves result at its default of -1.
    if (!std::filesystem::is_regular_file(file, error)) return picture;
    const std::string ext = base::toLowerAscii(file.extension().string());
    if (ext == ".jpg" || ext == ".jpeg") {
        picture.kind = PictureKind::Jpeg;
    } else if (ext == ".png") {
        picture.kind = PictureKind::Png;
    } else if (ext == ".bmp") {
        picture.kind = PictureKind::Bitmap;
    } else {
        picture.result = -2;
        return picture;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // Set before the size check, so any failure from here on, a short read included, reports -3.
    picture.result = -3;
    if (error || size > limit) return picture;
    std::ifstream in(file, std::ios::binary);
    // Sized up front so the whole file is read in one call; a failed read leaves bytes empty.
    picture.bytes.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(picture.bytes.data()), static_cast<std::streamsize>(size))) {
        picture.bytes.clear();
        return picture;
    }
    picture.result = 0;
    return picture;
}

} // namespace ir::library
