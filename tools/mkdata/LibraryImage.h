#pragma once
// A LibrarySource as the inflated bytes of a library file, and back.
//
// Building goes through the engine's library writer; the header and directory values that the
// writer leaves zero (header bytes 0, 41 and 56, directory bytes 196 to 207 and 209 to 215, the
// Int32 before each block) are then set from the source.

#include "LibrarySource.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace ir::mkdata {

class LibraryImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The inflated library. Throws LibraryImageError when a format does not fit a block.
std::vector<std::uint8_t> BuildLibraryImage(const LibrarySource& library);

// Reads every value of an inflated library. Throws LibraryImageError when the data is damaged.
// What the format does not hold (bytes after the last block or after a block's records, bytes
// past a text's length) is not kept.
LibrarySource ReadLibraryImage(std::span<const std::uint8_t> inflated);

} // namespace ir::mkdata
