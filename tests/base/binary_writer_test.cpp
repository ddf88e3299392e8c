/*
 * Checks BinaryWriter, which writes little-endian values at absolute offsets and fills any gap it
 * grows over with zeros. Short strings are written as a length byte plus a fixed field, cut on a
 * character boundary and zero-padded, and read back through BinaryReader. An offset whose end
 * would overflow size_t throws std::length_error and leaves the buffer unchanged.
 */
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace ir::base;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BinaryWriter, WritesLittleEndianAndZeroFillsGaps) {
    BinaryWriter w;
    // Writing at offset 2 into an empty buffer zero-fills bytes 0 and 1; appendI64 then lands at
    // 10, right after the i16, and the f64 at 18 ends at 26.
    w.u16(2, 0x1234);
    w.u32(4, 0x89ABCDEF);
    w.i16(8, -2);
    w.appendI64(-2);
    w.f64(18, 1.5);
    // clang-format off
    EXPECT_EQ(w.data(), (Bytes{
        0x00, 0x00, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF,
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}));
    // clang-format on
    w.u8(1, 0x7F); // overwriting inside does not grow
    EXPECT_EQ(w.size(), 26u);
    EXPECT_EQ(w.data()[1], 0x7F);
}

TEST(BinaryWriter, RejectsOffsetsThatOverflow) {
    BinaryWriter w;
    EXPECT_THROW(w.u32(SIZE_MAX - 2, 1), std::length_error);
    EXPECT_THROW(w.shortString(SIZE_MAX, 4, "a"), std::length_error);
    EXPECT_EQ(w.size(), 0u);
}

struct ShortCase {
    const char* utf8;
    std::size_t capacity;
    Bytes field; // length byte + capacity bytes
};

TEST(BinaryWriter, ShortStringCutsOnCharacterBoundary) {
    const std::vector<ShortCase> cases = {
        // 引导码 is 6 bytes; 5 leaves room for two characters only.
        {"\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81", 5, {0x04, 0xD2, 0xFD, 0xB5, 0xBC, 0x00}},
        {"\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81", 6, {0x06, 0xD2, 0xFD, 0xB5, 0xBC, 0xC2, 0xEB}},
        // A then U+20000 (4 bytes): 4 is one byte short, so only "A" fits.
        {"A\xF0\xA0\x80\x80", 4, {0x01, 'A', 0x00, 0x00, 0x00}},
        {"A\xF0\xA0\x80\x80", 5, {0x05, 'A', 0x95, 0x32, 0x82, 0x36}},
        {"PID0051", 7, {0x07, 'P', 'I', 'D', '0', '0', '5', '1'}},
        {"", 2, {0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        BinaryWriter w;
        // Junk fills 1 + capacity + 2 bytes while the field covers the first 1 + capacity, so
        // exactly two junk bytes must survive and every unused field byte must become zero.
        w.bytes(0, Bytes(c.capacity + 3, 0xAA)); // junk that must be overwritten up to the field end
        w.shortString(0, c.capacity, c.utf8);
        Bytes expected = c.field;
        expected.insert(expected.end(), 2, 0xAA);
        EXPECT_EQ(w.data(), expected) << c.utf8 << " in " << c.capacity;
    }
}

TEST(BinaryWriter, ShortStringReadsBackThroughTheReader) {
    BinaryWriter w;
    w.u8(0, 0x11);
    // The field occupies bytes 1 to 8, so appendU8 puts 0x22 at 9 and the size becomes 10.
    w.shortString(1, 7, "\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81"); // 6 bytes in a 7-byte field
    w.appendU8(0x22);
    EXPECT_EQ(w.size(), 10u);
    BinaryReader r(w.data());
    EXPECT_EQ(r.shortString(1, 7), "\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81");
    EXPECT_EQ(r.u8(9), 0x22);

    BinaryWriter cut;
    cut.shortString(0, 3, "\xE5\xBC\x95\xE5\xAF\xBC");
    EXPECT_EQ(BinaryReader(cut.data()).shortString(0, 3), "\xE5\xBC\x95");
}

TEST(BinaryWriter, ShortStringRawCutsEncodedBytes) {
    BinaryWriter w;
    w.shortStringRaw(0, 3, "\xD6\xD0\xCE\xC4");
    // With capacity 3 the writer keeps 2 bytes, not 3, and zeroes the third.
    EXPECT_EQ(w.data(), (Bytes{0x02, 0xD6, 0xD0, 0x00}));
}

TEST(BinaryWriter, ShortStringLengthByteNeverPassesCapacityOr255) {
    BinaryWriter w;
    w.shortString(0, 300, std::string(400, 'x'));
    ASSERT_EQ(w.size(), 301u);
    // The length byte saturates at 255 although 300 bytes of room exist; bytes past the stated
    // length are zero.
    EXPECT_EQ(w.data()[0], 255);
    EXPECT_EQ(w.data()[255], 'x');
    EXPECT_EQ(w.data()[256], 0);
}

} // namespace
