/*
 * Serializes hot-spot regions to the map format and parses them back, and builds the map's file
 * name. WriteHotSpotMap always emits the shape-byte form (a zero, then the count) and adds a mask
 * section only when some region carries a mask. ReadHotSpotMap accepts both the shape-byte and the
 * count-first form, walking one byte offset through the regions and then an optional mask section.
 * Every read goes through BinaryReader, whose FormatError on a short file is caught once and
 * turned into an error string, so any failure returns nullopt and never a partly read region list.
 */
#include "core/HotSpotMap.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace ir::core {

namespace {

constexpr std::string_view kSignature = "HMAP";
// A second signature the reader accepts as well; the writer only ever uses kSignature.
constexpr std::string_view kSignatureAlt = "HMAp";
constexpr std::string_view kMaskTag = "MASK";
// Written as S in the mask header: the two points, 4 x i32. Each item on disk is then 4 (index) +
// 1 (flags) + 16 = 21 bytes.
constexpr std::int32_t kMaskItemSize = 16; // the flags byte excluded

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool inBounds(std::int32_t v) {
    return v >= -kMaxSpotCoordinate && v <= kMaxSpotCoordinate;
}

bool inBounds(const HotSpotPoint& p) {
    return inBounds(p.x) && inBounds(p.y);
}

// Returns false rather than reading past the end when fewer than tag.size() bytes remain, so a map
// that simply ends after its regions has no mask section.
bool tagAt(const base::BinaryReader& in, std::size_t offset, std::string_view tag) {
    if (!in.has(offset, tag.size())) return false;
    const auto bytes = in.bytes(offset, tag.size());
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == tag;
}

} // namespace

std::vector<std::uint8_t> WriteHotSpotMap(const std::vector<HotSpotRegion>& regions) {
    base::BinaryWriter out;
    out.appendBytes(asBytes(kSignature));
    // F = 0 selects the form where every region carries a shape byte and the count follows.
    out.appendI32(0);
    out.appendI32(static_cast<std::int32_t>(regions.size()));
    for (const HotSpotRegion& r : regions) {
        out.appendU8(r.shape);
        out.appendI32(r.keyIdx);
        out.appendI32(r.kind);
        out.appendI32(static_cast<std::int32_t>(r.color));
        out.appendI32(static_cast<std::int32_t>(r.shiftColor));
        out.appendU8(r.enabled ? 1 : 0);
        // Hints are stored in GB18030, so the length written is the encoded byte count, not the
        // UTF-8 length.
        const std::string hint = base::utf8ToGb(r.hint);
        out.appendI32(static_cast<std::int32_t>(hint.size()));
        out.appendBytes(asBytes(hint));
        // Only polygons store points; rectangles and ellipses store their four bounds, and the
        // reader picks the same branch from the shape byte.
        if (r.shape == kSpotPolygon) {
            out.appendI32(static_cast<std::int32_t>(r.points.size()));
            for (const HotSpotPoint& p : r.points) {
                out.appendI32(p.x);
                out.appendI32(p.y);
            }
        } else {
            out.appendI32(r.left);
            out.appendI32(r.top);
            out.appendI32(r.right);
            out.appendI32(r.bottom);
        }
    }
    // Counted first because the section header states the number of items before the items
    // themselves.
    std::int32_t masked = 0;
    for (const HotSpotRegion& r : regions)
        if (r.mask) ++masked;
    if (masked > 0) {
        out.appendBytes(asBytes(kMaskTag));
        out.appendI32(kMaskItemSize);
        out.appendI32(masked);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const auto& mask = regions[i].mask;
            if (!mask) continue;
            // The region's position in the vector, which the reader uses to attach the mask back
            // to the same region.
            out.appendI32(static_cast<std::int32_t>(i));
            out.appendU8(mask->flags);
            for (const HotSpotPoint& p : {mask->first, mask->second}) {
                out.appendI32(p.x);
                out.appendI32(p.y);
            }
        }
    }
    return out.take();
}

std::optional<std::vector<HotSpotRegion>> ReadHotSpotMap(std::span<const std::uint8_t> file,
                                                         std::string& error) {
    const base::BinaryReader in(file);
    std::vector<HotSpotRegion> regions;
    try {
        if (!tagAt(in, 0, kSignature) && !tagAt(in, 0, kSignatureAlt)) {
            error = "HotMap: Invalid Stream format";
            return std::nullopt;
        }
        // Offset 4 is either the 0 marker or, in the shapeless form, the count itself; e.g. bytes
        // 03 00 00 00 mean three polygon regions starting at offset 8.
        const std::int32_t first = in.i32(4);
        std::size_t pos = 8;
        const bool shapeBytes = first == 0;
        std::int32_t count = first;
        if (shapeBytes) {
            count = in.i32(pos);
            pos += 4;
        }
        // Every region takes at least 21 bytes, so a count the data cannot hold is refused early.
        if (count < 0 || static_cast<std::size_t>(count) > file.size() / 21) {
            error = "region count " + std::to_string(count) + " does not fit the file";
            return std::nullopt;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            HotSpotRegion r;
            r.shape = kSpotPolygon;
            // In the shapeless form the shape stays polygon and no byte is consumed, so pos only
            // advances here for the shape-byte form.
            if (shapeBytes) r.shape = in.u8(pos++);
            if (r.shape > kSpotEllipse) {
                error = "region " + std::to_string(i) + " has the unknown shape " + std::to_string(r.shape);
                return std::nullopt;
            }
            r.keyIdx = in.i32(pos);
            r.kind = in.i32(pos + 4);
            r.color = in.u32(pos + 8);
            r.shiftColor = in.u32(pos + 12);
            r.enabled = in.u8(pos + 16) != 0;
            const std::int32_t hintLength = in.i32(pos + 17);
            // 17 fixed bytes (four i32 and the Enabled byte) plus the 4-byte hint length.
            pos += 21;
            // Checking has() before bytes() gives a negative or oversized length its own error
            // instead of the generic end-of-file one.
            if (hintLength < 0 || !in.has(pos, static_cast<std::size_t>(hintLength))) {
                error = "region " + std::to_string(i) + ": the hint runs past the end";
                return std::nullopt;
            }
            const auto hint = in.bytes(pos, static_cast<std::size_t>(hintLength));
            r.hint =
                base::gbToUtf8(std::string_view(reinterpret_cast<const char*>(hint.data()), hint.size()));
            pos += static_cast<std::size_t>(hintLength);
            if (r.shape == kSpotPolygon) {
                const std::int32_t points = in.i32(pos);
                pos += 4;
                // The whole 8n bytes are checked before the loop; e.g. 3 points need 24 bytes
                // after the count.
                if (points < 0 || !in.has(pos, 8 * static_cast<std::size_t>(points))) {
                    error = "region " + std::to_string(i) + ": the points run past the end";
                    return std::nullopt;
                }
                for (std::int32_t p = 0; p < points; ++p, pos += 8)
                    r.points.push_back({in.i32(pos), in.i32(pos + 4)});
            } else {
                r.left = in.i32(pos);
                r.top = in.i32(pos + 4);
                r.right = in.i32(pos + 8);
                r.bottom = in.i32(pos + 12);
                pos += 16;
            }
            // A single coordinate outside ±kMaxSpotCoordinate rejects the whole map, not just this
            // region.
            const bool bounded =
                r.shape == kSpotPolygon
                    ? std::all_of(r.points.begin(), r.points.end(),
                                  [](const HotSpotPoint& p) { return inBounds(p); })
                    : inBounds(r.left) && inBounds(r.top) && inBounds(r.right) && inBounds(r.bottom);
            if (!bounded) {
                error = "region " + std::to_string(i) + " has a coordinate beyond the picture";
                return std::nullopt;
            }
            regions.push_back(std::move(r));
        }
        // Only an exact MASK tag right after the last region starts the mask section; any other
        // trailing bytes are ignored.
        if (tagAt(in, pos, kMaskTag)) {
            pos += kMaskTag.size();
            const std::int32_t itemSize = in.i32(pos);
            const std::int32_t items = in.i32(pos + 4);
            pos += 8;
            if (itemSize < 0 || items < 0) {
                error = "negative mask item size or count";
                return std::nullopt;
            }
            for (std::int32_t i = 0; i < items; ++i) {
                const std::int32_t region = in.i32(pos);
                pos += 4;
                // A negative index carries no payload, so only its 4 index bytes are consumed.
                if (region < 0) continue;
                // The flags byte, then min(S, 16) bytes of points and S - 16 bytes more: S in all.
                in.require(pos, 1 + static_cast<std::size_t>(itemSize));
                HotSpotMask mask;
                // Only bits 0 and 1 are kept.
                mask.flags = in.u8(pos) & 0x03;
                std::array<std::int32_t, 4> coords{};
                // Only whole 4-byte coordinates within the first 16 bytes are read; e.g. S = 10
                // reads the first point and leaves the second at 0, 0, while S = 24 reads all four
                // and skips 8 bytes.
                const std::size_t pointBytes = std::min<std::size_t>(static_cast<std::size_t>(itemSize), 16);
                for (std::size_t c = 0; c < pointBytes / 4; ++c)
                    coords[c] = in.i32(pos + 1 + 4 * c);
                mask.first = {coords[0], coords[1]};
                mask.second = {coords[2], coords[3]};
                // The bounds check comes before the index test, so a bad coordinate fails the map
                // even in an item whose region does not exist.
                if (!inBounds(mask.first) || !inBounds(mask.second)) {
                    error = "mask item " + std::to_string(i) + " has a coordinate beyond the picture";
                    return std::nullopt;
                }
                pos += 1 + static_cast<std::size_t>(itemSize);
                // pos was advanced first, which keeps the walk aligned when an item for a missing
                // region is dropped.
                if (static_cast<std::size_t>(region) >= regions.size()) continue;
                // Items apply in file order, so a later item for the same region replaces or
                // clears an earlier one.
                if (mask.flags == 0)
                    regions[static_cast<std::size_t>(region)].mask.reset();
                else
                    regions[static_cast<std::size_t>(region)].mask = mask;
            }
        }
    } catch (const base::FormatError&) {
        error = "the file ends inside a region";
        return std::nullopt;
    }
    return regions;
}

std::string HotSpotMapFileName(std::uint16_t modelId) {
    char name[16];
    // %04X of a 16-bit id always gives four digits, so the 13 characters and the terminator fit
    // the 16-byte buffer; e.g. 0x0101 gives Model0101.hmt.
    std::snprintf(name, sizeof name, "Model%04X.hmt", static_cast<unsigned>(modelId));
    return name;
}

} // namespace ir::core
