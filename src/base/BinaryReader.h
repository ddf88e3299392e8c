#pragma once
// Bounds-checked little-endian reads at explicit offsets. Every read that would pass the end of
// the data throws FormatError, so a loader catches one exception type and returns its failure code.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ir::base {

class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class BinaryReader {
  public:
    explicit BinaryReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    // Throws FormatError unless [offset, offset + count) lies inside the data.
    void require(std::size_t offset, std::size_t count) const;

    std::uint8_t u8(std::size_t offset) const;
    std::uint16_t u16(std::size_t offset) const;
    std::uint32_t u32(std::size_t offset) const;
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    std::int64_t i64(std::size_t offset) const;
    double f64(std::size_t offset) const;
    std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t count) const;
    std::vector<std::uint8_t> copy(std::size_t offset, std::size_t count) const;

    // ShortString[capacity]: a length byte then capacity bytes of GB18030 text; returns UTF-8.
    // A length byte above the capacity is clamped to it; the whole field (1 + capacity bytes) must
    // lie inside the data.
    std::string shortString(std::size_t offset, std::size_t capacity) const;
    // Raw bytes of a ShortString (no decoding), length clamped to the capacity.
    std::string shortStringRaw(std::size_t offset, std::size_t capacity) const;

  private:
    std::span<const std::uint8_t> data_;
};

} // namespace ir::base
