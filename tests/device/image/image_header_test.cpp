// The header block of a memory image: its check byte, the date stamp and the configuration
// block's complement word, against bytes written by hand.

#include "DeviceTestFormats.h"
#include "device/image/DeviceHeaderBlock.h"

#include <gtest/gtest.h>

namespace ir::device::test {
namespace {

TEST(DeviceHeaderBlock, ZeroHeaderHasCheckByteCC) {
    ByteArray header(kDeviceHeaderSize, 0);
    // The check byte is 0xCC plus bytes 0 to 27, taken modulo 256, so an all-zero header gives
    // 0xCC.
    EXPECT_EQ(DeviceHeaderCheckByte(header), 0xCC);
    // Byte 28 still holds 0, not 0xCC, so the header fails until it is sealed.
    EXPECT_FALSE(VerifyDeviceHeader(header));
    SetDeviceHeaderChecksum(header);
    EXPECT_EQ(header[28], 0xCC);
    EXPECT_TRUE(VerifyDeviceHeader(header));
}

TEST(DeviceHeaderBlock, CheckByteSumsBytesZeroToTwentySevenOnly) {
    // A header as the builder leaves it: 0xCC + 0x97A (the sum of bytes 0..27) = 0xA46.
    const ByteArray sealed = hexBytes("FF FF FF FF FF FF FF FF 02 02 00 00 71 00 0C 02"
                                      " 00 00 00 02 1F 05 11 0E 00 02 00 B8 46 01 71 00");
    ASSERT_TRUE(VerifyDeviceHeader(sealed));
    for (std::size_t i = 0; i < kDeviceHeaderSize; ++i) {
        ByteArray changed = sealed;
        changed[i] ^= 0x01;
        // Flipping the check byte itself would only test a wrong stored value, so it is skipped.
        if (i == kHeaderCheckByte) continue;
        // Bytes after the check byte are not summed, so changing them keeps the header valid,
        // while any change before it breaks the check.
        EXPECT_EQ(VerifyDeviceHeader(changed), i > kHeaderCheckByte) << "byte " << i;
    }
    // The caller's bytes stay as they were.
    EXPECT_EQ(sealed[28], 0x46);
}

TEST(DeviceHeaderBlock, ShortHeadersAreNeverValid) {
    // One byte shorter than the sealed header above.
    ByteArray shortHeader(31, 0);
    SetDeviceHeaderChecksum(shortHeader);
    // Sealing a short buffer writes nothing.
    EXPECT_EQ(shortHeader, ByteArray(31, 0));
    EXPECT_FALSE(VerifyDeviceHeader(shortHeader));
    EXPECT_FALSE(VerifyDeviceHeader({}));
}

TEST(DeviceHeaderBlock, DateStampWritesYearMonthDayHour) {
    struct Case {
        DeviceDateHour when;
        const char* bytes; // 20..23
    };
    // The year is stored as year minus 2000 in one byte: 2031 gives 0x1F, 2255 gives 0xFF, and
    // 2256 wraps to 0x00.
    for (const Case& c : {Case{{2031, 5, 17, 14}, "1F 05 11 0E"}, Case{{2000, 1, 1, 0}, "00 01 01 00"},
                          Case{{2255, 12, 31, 23}, "FF 0C 1F 17"}, Case{{2256, 6, 2, 9}, "00 06 02 09"}}) {
        // Filling with 0xAA shows that bytes 19 and 24, just outside the stamp, are left
        // untouched.
        ByteArray header(kDeviceHeaderSize, 0xAA);
        StampDeviceHeaderDate(header, c.when);
        EXPECT_EQ(ByteArray(header.begin() + 20, header.begin() + 24), hexBytes(c.bytes)) << c.bytes;
        EXPECT_EQ(header[19], 0xAA);
        EXPECT_EQ(header[24], 0xAA);
    }
}

TEST(DeviceHeaderBlock, ComplementWordTellsAGenuineModelId) {
    // Bytes 2 and 3 must be the bitwise complement of bytes 0 and 1, position by position: 07 07
    // against F8 F8.
    EXPECT_TRUE(IsComplementWord(hexBytes("07 07 F8 F8")));
    EXPECT_FALSE(IsComplementWord(hexBytes("07 07 07 07")));
    EXPECT_TRUE(IsComplementWord(hexBytes("34 12 CB ED")));
    EXPECT_FALSE(IsComplementWord(hexBytes("34 12 ED CB")));
    // Three bytes are too few to hold the word.
    EXPECT_FALSE(IsComplementWord(hexBytes("07 07 F8")));
    ByteArray block = hexBytes("00 00 FF FF");
    block.resize(kConfigBlockSize, 0);
    // In a full-size block only the first four bytes decide the result.
    EXPECT_TRUE(IsComplementWord(block));
}

} // namespace
} // namespace ir::device::test
