/*
 * Checks BinaryReader against fixed byte records. It reads little-endian integers and doubles at
 * absolute offsets and throws FormatError when a read passes the end, including offsets near
 * SIZE_MAX where offset plus size would wrap. The error message names the offset and the buffer
 * size. Short strings are stored as a length byte plus a fixed-capacity field, and are returned
 * decoded or raw.
 */
#include "base/BinaryReader.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace ir::base;

namespace {

// clang-format off
const std::vector<std::uint8_t> kRecord = {
    0x7F,                                           // 0: u8
    0x34, 0x12,                                     // 1: u16 0x1234
    0x78, 0x56, 0x34, 0x12,                         // 3: u32 0x12345678
    0xFE, 0xFF,                                     // 7: i16 -2
    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // 9: i64 -2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, // 17: f64 1.5
    0x00, 0x00, 0x00, 0x80,                         // 25: u32 0x80000000, i32 INT32_MIN
};
// clang-format on

TEST(BinaryReader, ReadsLittleEndianValues) {
    BinaryReader r(kRecord);
    EXPECT_EQ(r.u8(0), 0x7F);
    EXPECT_EQ(r.u16(1), 0x1234);
    EXPECT_EQ(r.u32(3), 0x12345678u);
    // The stored 0xFFFE read as a signed 16-bit value is two's-complement -2.
    EXPECT_EQ(r.i16(7), -2);
    EXPECT_EQ(r.i64(9), -2);
    EXPECT_EQ(r.f64(17), 1.5);
    EXPECT_EQ(r.u32(25), 0x80000000u);
    // Reading one offset both ways shows that the signed read reinterprets the same bits rather
    // than range-checking them.
    EXPECT_EQ(r.i32(25), INT32_MIN);
    EXPECT_EQ(r.copy(1, 2), (std::vector<std::uint8_t>{0x34, 0x12}));
    EXPECT_TRUE(r.copy(r.size(), 0).empty()); // an empty read at the very end is inside
}

TEST(BinaryReader, ThrowsOnReadsPastTheEnd) {
    BinaryReader r(kRecord);
    const std::size_t n = r.size();
    EXPECT_THROW(r.u8(n), FormatError);
    // kRecord holds 29 bytes, so a 4-byte read at 26 needs bytes 26 to 29 and runs one past the
    // end.
    EXPECT_THROW(r.u32(n - 3), FormatError);
    EXPECT_THROW(r.i64(n - 7), FormatError);
    // Here offset plus size overflows size_t; the throw shows the check is not fooled by the
    // wrap-around.
    EXPECT_THROW(r.u16(SIZE_MAX), FormatError);
    EXPECT_THROW(r.u32(SIZE_MAX - 1), FormatError);
    EXPECT_THROW(r.bytes(1, SIZE_MAX), FormatError);
    EXPECT_THROW(r.bytes(SIZE_MAX, 2), FormatError);
    EXPECT_THROW(r.copy(n + 1, 0), FormatError);
    EXPECT_THROW(r.require(2, SIZE_MAX - 1), FormatError);
    EXPECT_FALSE(r.has(SIZE_MAX, 1));
    EXPECT_NO_THROW(r.require(0, n));

    BinaryReader empty({});
    EXPECT_THROW(empty.u8(0), FormatError);
}

TEST(BinaryReader, ErrorNamesOffsetAndSize) {
    BinaryReader r(kRecord);
    try {
        // 27 + 4 = 31 exceeds 29, so the message must contain both 27 and 29.
        r.u32(27);
        FAIL() << "no exception";
    } catch (const FormatError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("27"), std::string::npos) << what;
        EXPECT_NE(what.find(std::to_string(kRecord.size())), std::string::npos) << what;
    }
}

TEST(BinaryReader, ShortStringDecodesGb18030) {
    // ShortString[8] holding 引导码 (6 bytes), two pad bytes of junk, then a trailing byte.
    const std::vector<std::uint8_t> field = {0x06, 0xD2, 0xFD, 0xB5, 0xBC, 0xC2, 0xEB, 0x55, 0x55, 0x01};
    BinaryReader r(field);
    EXPECT_EQ(r.shortString(0, 8), "\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81");
    EXPECT_EQ(r.shortStringRaw(0, 8), "\xD2\xFD\xB5\xBC\xC2\xEB");
    // At offset 2 the field spans 1 + 8 bytes up to 11, past the 10-byte buffer, whatever its
    // length byte says.
    EXPECT_THROW(r.shortString(2, 8), FormatError); // field would pass the end
    EXPECT_THROW(r.shortString(SIZE_MAX, 1), FormatError);
    EXPECT_THROW(r.shortString(0, SIZE_MAX), FormatError);
}

TEST(BinaryReader, ShortStringLengthIsClampedToCapacity) {
    const std::vector<std::uint8_t> field = {0xFF, 'a', 'b', 'c', 'd'};
    BinaryReader r(field);
    // The length byte 0xFF is clamped to the capacity 3, and capacity 0 reads nothing.
    EXPECT_EQ(r.shortString(0, 3), "abc");
    EXPECT_EQ(r.shortString(0, 0), "");
}

TEST(BinaryReader, ShortStringCutInsideACharacterGivesReplacement) {
    // A length byte that ends inside a 2-byte character (as a careless writer might leave it).
    const std::vector<std::uint8_t> field = {0x02, 'A', 0xD6, 0xD0, 0x00};
    BinaryReader r(field);
    // The cut-off lead byte becomes U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(r.shortString(0, 4), "A\xEF\xBF\xBD");
}

} // namespace
