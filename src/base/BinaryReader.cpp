/*
 * Reads little-endian integers, doubles, byte ranges and length-prefixed strings at given offsets
 * of a borrowed span. Every read goes through require(), which throws FormatError for any range
 * past the end. Wider reads take their bytes from bytes() and assemble them with loadLe.
 * shortString() decodes the raw field from GB18030 to UTF-8.
 */
#include "base/BinaryReader.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ir::base {

namespace {

// The bytes are assembled from the last one down, so the first byte ends up lowest: {0x34, 0x12}
// gives 0x1234.
std::uint64_t loadLe(std::span<const std::uint8_t> b) {
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i-- > 0;)
        v = (v << 8) | b[i];
    return v;
}

} // namespace

void BinaryReader::require(std::size_t offset, std::size_t count) const {
    if (!has(offset, count))
        throw FormatError("read of " + std::to_string(count) + " bytes at offset " + std::to_string(offset) +
                          " passes the end of " + std::to_string(data_.size()) + " bytes");
}

std::uint8_t BinaryReader::u8(std::size_t offset) const {
    require(offset, 1);
    return data_[offset];
}

std::uint16_t BinaryReader::u16(std::size_t offset) const {
    return static_cast<std::uint16_t>(loadLe(bytes(offset, 2)));
}

std::uint32_t BinaryReader::u32(std::size_t offset) const {
    return static_cast<std::uint32_t>(loadLe(bytes(offset, 4)));
}

std::int64_t BinaryReader::i64(std::size_t offset) const {
    return static_cast<std::int64_t>(loadLe(bytes(offset, 8)));
}

double BinaryReader::f64(std::size_t offset) const {
    // The bits of the 8-byte value are reinterpreted as a double, not converted to one.
    return std::bit_cast<double>(loadLe(bytes(offset, 8)));
}

std::span<const std::uint8_t> BinaryReader::bytes(std::size_t offset, std::size_t count) const {
    require(offset, count);
    return data_.subspan(offset, count);
}

std::vector<std::uint8_t> BinaryReader::copy(std::size_t offset, std::size_t count) const {
    const auto b = bytes(offset, count);
    return {b.begin(), b.end()};
}

std::string BinaryReader::shortString(std::size_t offset, std::size_t capacity) const {
    return gbToUtf8(shortStringRaw(offset, capacity));
}

std::string BinaryReader::shortStringRaw(std::size_t offset, std::size_t capacity) const {
    // The whole field must be present, whatever the length byte says: records have fixed sizes.
    require(offset, 1);
    // The whole field must be present even when the length is smaller. With capacity 12 at offset
    // 0, 13 bytes are needed even if the length byte is 0.
    const auto text = bytes(offset + 1, capacity);
    // A length byte of 200 with capacity 12 reads only 12 bytes.
    const std::size_t len = std::min<std::size_t>(data_[offset], capacity);
    return {reinterpret_cast<const char*>(text.data()), len};
}

} // namespace ir::base
