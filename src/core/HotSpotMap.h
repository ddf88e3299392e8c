#pragma once
// The hot-spot map of a model picture, data/Model<id as 4 upper-case hex digits>.hmt: one region
// per key of the picture, carrying the key's row in its grid and what kind of key it is.
// Little-endian:
//
//   0 "HMAP" | 4 i32 F: 0 = every region starts with its shape byte and i32 N follows;
//   any other F is N itself and every region is a polygon without shape byte
//   region: [u8 shape 0 polygon, 1 rectangle, 2 ellipse] | i32 KeyIdx | i32 Kind | i32 Color
//           i32 ShiftColor | u8 Enabled | i32 hint length L | L hint bytes (GB18030)
//           rectangle and ellipse: i32 Left, Top, Right, Bottom
//           polygon: i32 point count n, n x (i32 X, i32 Y)
//   optional: "MASK" | i32 item size S | i32 item count M | M x (i32 region index R; when R >= 0:
//           u8 flags, min(S, 16) bytes of points, S - 16 more bytes when S > 16)
//
// Written with F = 0, and a mask section (S = 16) only when some region has a mask item. The
// reader takes every form. Shared by the data-set builder and the program's remote picture.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ir::core {

inline constexpr std::uint8_t kSpotPolygon = 0;
inline constexpr std::uint8_t kSpotRectangle = 1;
inline constexpr std::uint8_t kSpotEllipse = 2;

// Kinds: a key of the upper grid, the shift key, a key of the lower (learning or macro) grid, and
// a region that cannot be selected.
inline constexpr std::int32_t kSpotKindKey = 0;
inline constexpr std::int32_t kSpotKindShift = 1;
inline constexpr std::int32_t kSpotKindLower = 2;
inline constexpr std::int32_t kSpotKindMark = 3;

// Colours as stored: red + 256 green + 65536 blue. Lime and fuchsia are the colours a new region
// starts with.
inline constexpr std::uint32_t kSpotColorLime = 0x0000FF00;
inline constexpr std::uint32_t kSpotColorFuchsia = 0x00FF00FF;

// Coordinates a map may hold, either sign: far beyond any picture, small enough that the hit
// tests' doubled products cannot overflow.
inline constexpr std::int32_t kMaxSpotCoordinate = 1 << 16;

struct HotSpotPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const HotSpotPoint&) const = default;
};

// A mask item: flags (bits 0 and 1) and two points. Kept with its region; nothing draws it.
struct HotSpotMask {
    std::uint8_t flags = 0;
    HotSpotPoint first;
    HotSpotPoint second;
    bool operator==(const HotSpotMask&) const = default;
};

struct HotSpotRegion {
    std::uint8_t shape = kSpotRectangle;
    std::int32_t keyIdx = 0;
    std::int32_t kind = kSpotKindKey;
    std::uint32_t color = kSpotColorLime;
    std::uint32_t shiftColor = kSpotColorFuchsia;
    bool enabled = true;
    std::string hint; // UTF-8
    // Rectangle and ellipse: the bounding rectangle, right and bottom exclusive.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::vector<HotSpotPoint> points; // polygon only
    std::optional<HotSpotMask> mask;
    bool operator==(const HotSpotRegion&) const = default;
};

std::vector<std::uint8_t> WriteHotSpotMap(const std::vector<HotSpotRegion>& regions);

// nullopt, with the reason in error, for a wrong signature, a count or length beyond the data, an
// unknown shape or a coordinate beyond kMaxSpotCoordinate: nothing of a damaged map is handed out. Mask items
// of regions the map does not hold are dropped; an item with flags 0 removes its region's mask.
std::optional<std::vector<HotSpotRegion>> ReadHotSpotMap(std::span<const std::uint8_t> file,
                                                         std::string& error);

// "Model0101.hmt".
std::string HotSpotMapFileName(std::uint16_t modelId);

} // namespace ir::core
