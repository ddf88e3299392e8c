#pragma once
// Little-endian writes at explicit offsets into a growing buffer (gaps are zero-filled).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ir::base {

class BinaryWriter {
  public:
    BinaryWriter() = default;
    explicit BinaryWriter(std::size_t initialSize) : buf_(initialSize, 0) {}

    std::size_t size() const { return buf_.size(); }
    const std::vector<std::uint8_t>& data() const { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }
    // Grows (zero-filled) so that at least size bytes exist.
    void reserveTo(std::size_t size);

    void u8(std::size_t offset, std::uint8_t v);
    void u16(std::size_t offset, std::uint16_t v);
    void u32(std::size_t offset, std::uint32_t v);
    void i16(std::size_t offset, std::int16_t v) { u16(offset, static_cast<std::uint16_t>(v)); }
    void i32(std::size_t offset, std::int32_t v) { u32(offset, static_cast<std::uint32_t>(v)); }
    void i64(std::size_t offset, std::int64_t v);
    void f64(std::size_t offset, double v);
    void bytes(std::size_t offset, std::span<const std::uint8_t> b);

    // ShortString[capacity] from UTF-8: encoded as GB18030, cut to capacity bytes on a
    // character boundary; the bytes past the length are zero.
    void shortString(std::size_t offset, std::size_t capacity, std::string_view utf8);
    // The same with bytes that are already encoded (cut on a GB18030 character boundary).
    void shortStringRaw(std::size_t offset, std::size_t capacity, std::string_view encoded);

    // Appending forms, at the current end.
    void appendU8(std::uint8_t v) { u8(buf_.size(), v); }
    void appendU16(std::uint16_t v) { u16(buf_.size(), v); }
    void appendI32(std::int32_t v) { i32(buf_.size(), v); }
    void appendI64(std::int64_t v) { i64(buf_.size(), v); }
    void appendBytes(std::span<const std::uint8_t> b) { bytes(buf_.size(), b); }

  private:
    std::vector<std::uint8_t> buf_;
};

} // namespace ir::base
