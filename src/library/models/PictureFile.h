#pragma once
// Reading a search picture file whole, within a byte limit, with its kind taken from the name.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ir::library {

enum class PictureKind : std::int8_t { Jpeg = 0, Png = 1, Bitmap = 2 };

struct PictureFile {
    // 0 read; -1 no such file; -2 not a picture name; -3 more than the limit (or unreadable).
    std::int32_t result = -1;
    PictureKind kind = PictureKind::Jpeg;
    std::vector<std::uint8_t> bytes;
};

inline constexpr std::size_t kMaxSearchBackgroundBytes = 302400;
inline constexpr std::size_t kMaxSearchButtonBytes = 10240;

PictureFile loadPictureFile(const std::filesystem::path& file, std::size_t limit);

} // namespace ir::library
