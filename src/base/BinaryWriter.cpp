/*
 * Writes little-endian integers, doubles, raw bytes and length-prefixed strings at explicit
 * offsets into a byte vector. Each write first computes its end with an overflow check, grows the
 * buffer zero-filled to reach it, then stores. Signed and floating values are reinterpreted as
 * unsigned bits and go through the same byte loops.
 */
#include "base/BinaryWriter.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace ir::base {

namespace {

// End offset of [offset, offset + count); a sum past SIZE_MAX is a caller's bug, not data.
std::size_t endOf(std::size_t offset, std::size_t count) {
    if (count > SIZE_MAX - offset) throw std::length_error("BinaryWriter: offset + size overflows");
    return offset + count;
}

} // namespace

void BinaryWriter::reserveTo(std::size_t size) {
    // Never shrinks: a write below the current end leaves later bytes as they are.
    if (buf_.size() < size) buf_.resize(size, 0);
}

void BinaryWriter::u8(std::size_t offset, std::uint8_t v) {
    reserveTo(endOf(offset, 1));
    buf_[offset] = v;
}

void BinaryWriter::u16(std::size_t offset, std::uint16_t v) {
    reserveTo(endOf(offset, 2));
    // Byte i takes bits 8i..8i+7, so 0x1234 is stored as 34 12.
    for (std::size_t i = 0; i < 2; ++i)
        buf_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BinaryWriter::u32(std::size_t offset, std::uint32_t v) {
    reserveTo(endOf(offset, 4));
    for (std::size_t i = 0; i < 4; ++i)
        buf_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BinaryWriter::i64(std::size_t offset, std::int64_t v) {
    reserveTo(endOf(offset, 8));
    // Two's complement bits, so -1 becomes eight 0xFF bytes.
    const auto u = static_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i)
        buf_[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void BinaryWriter::f64(std::size_t offset, double v) {
    i64(offset, std::bit_cast<std::int64_t>(v));
}

void BinaryWriter::bytes(std::size_t offset, std::span<const std::uint8_t> b) {
    reserveTo(endOf(offset, b.size()));
    // An empty span still grows the buffer up to offset.
    std::copy(b.begin(), b.end(), buf_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void BinaryWriter::shortString(std::size_t offset, std::size_t capacity, std::string_view utf8) {
    shortStringRaw(offset, capacity, utf8ToGb(utf8));
}

void BinaryWriter::shortStringRaw(std::size_t offset, std::size_t capacity, std::string_view encoded) {
    // The field is one length byte plus capacity bytes, e.g. offset 10 and capacity 8 end at 19.
    const std::size_t end = endOf(endOf(offset, 1), capacity);
    // The length byte cannot say more than 255, whatever the field's capacity.
    const std::size_t len = gbPrefixLength(encoded, std::min<std::size_t>(capacity, 255));
    reserveTo(end);
    buf_[offset] = static_cast<std::uint8_t>(len);
    const auto first = buf_.begin() + static_cast<std::ptrdiff_t>(offset + 1);
    std::copy(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(len), first);
    // Zeroes the rest of the field so bytes from an earlier, longer string do not survive.
    std::fill(first + static_cast<std::ptrdiff_t>(len), buf_.begin() + static_cast<std::ptrdiff_t>(end), 0);
}

} // namespace ir::base
