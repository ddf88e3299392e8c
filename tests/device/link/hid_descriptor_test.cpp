// Report lengths from HID report descriptors, as the hidraw backend reads them for ReadCaps.
#include "SerialTestDoubles.h"
#include "device/link/HidReportDescriptor.h"

#include <gtest/gtest.h>

namespace ir::device {
namespace {

using testing::Hex;

TEST(HidReportDescriptor, VendorReportsWithoutIdsGetTheIdByteAdded) {
    // Vendor page, 64 input bytes, 64 output bytes (report size 8, count 0x40).
    const auto lengths = ReportLengthsFromDescriptor(
        Hex("06 00 FF 09 01 A1 01 15 00 26 FF 00 75 08 95 40 09 01 81 02 95 40 09 01 91 02 C0"));
    ASSERT_TRUE(lengths);
    EXPECT_EQ(lengths->input, 65);
    EXPECT_EQ(lengths->output, 65);
}

TEST(HidReportDescriptor, NumberedReportsGiveTheLongestOfEachKind) {
    // Report 1: 8 input bytes; report 2: 3 x 16 bits input and 2 output bytes; a 4-byte report count
    // item (size code 3) and a long item in between.
    const auto lengths = ReportLengthsFromDescriptor(Hex("85 01 75 08 95 08 81 02"
                                                         "FE 02 10 AA BB"
                                                         "85 02 75 10 97 03 00 00 00 81 02"
                                                         "75 08 95 02 91 02"));
    ASSERT_TRUE(lengths);
    EXPECT_EQ(lengths->input, 9);
    EXPECT_EQ(lengths->output, 3);
}

TEST(HidReportDescriptor, PushAndPopKeepTheGlobals) {
    // Push at size 8 / count 4, change to count 32 for one input, pop back to 4 for the output.
    const auto lengths = ReportLengthsFromDescriptor(Hex("75 08 95 04 A4 95 20 81 02 B4 91 02"));
    ASSERT_TRUE(lengths);
    EXPECT_EQ(lengths->input, 33);
    EXPECT_EQ(lengths->output, 5);
}

TEST(HidReportDescriptor, BrokenDescriptorsGiveNothing) {
    for (const char* hex : {"", "75 08 95", "FE 05 10 AA", "75 08 95 04 09 01", "A4 A4"}) {
        EXPECT_FALSE(ReportLengthsFromDescriptor(Hex(hex))) << hex;
    }
}

} // namespace
} // namespace ir::device
