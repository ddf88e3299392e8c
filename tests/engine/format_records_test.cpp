/*
 * Round-trips the protocol, frame and field records through their Read and Write functions. Each
 * fixture is read, its fields checked, and written back to the same bytes, reserved bytes
 * included. Further cases read at an offset and past the end. Others show a text's length byte
 * clamped to capacity on reading and the text cut to capacity on writing.
 */
#include "FormatFixtures.h"
#include "engine/FormatRecords.h"

#include <gtest/gtest.h>

namespace ir::engine {
namespace {

using test::Bytes;

TEST(FormatRecords, ProtocolRecordReadsFieldsAndWritesBackSameBytes) {
    const Bytes bytes = test::protocolFixture();
    const ProtocolRecord r = ReadProtocolData(base::BinaryReader(bytes), 0);
    EXPECT_EQ(r.reserved0, 0xA5);
    EXPECT_EQ(r.protocolId, "PID0051");
    EXPECT_EQ(r.description, "测试");
    EXPECT_EQ(r.carrierHz, 38000);
    EXPECT_EQ(r.multiplier, 2);
    EXPECT_EQ(r.symbolLists[0], "560,-560");
    EXPECT_EQ(r.symbolLists[1], "560,-1690");
    EXPECT_EQ(r.symbolLists[2], "");
    EXPECT_EQ(r.digitOrder, 1);
    // Reserved bytes are kept, so the write-back equals the fixture byte for byte.
    EXPECT_EQ(r.reserved383, (std::array<std::uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(r.chipName, "uPD6121");

    base::BinaryWriter w;
    WriteProtocolData(w, 0, r);
    EXPECT_EQ(w.data(), bytes);
}

TEST(FormatRecords, FrameRecordReadsFieldsAndWritesBackSameBytes) {
    const Bytes bytes = test::frameFixture();
    const FrameRecord r = ReadFrameData(base::BinaryReader(bytes), 0);
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.name, "R");
    EXPECT_EQ(r.sameAsId, -1);
    EXPECT_EQ(r.invertedCopyId, 1);
    EXPECT_EQ(r.digit0List, "9000,-2250");
    EXPECT_EQ(r.digit1List, "");
    EXPECT_EQ(r.durationSumUs, 0x12345678);
    EXPECT_EQ(r.lastDigitWithSymbols, 1);
    EXPECT_EQ(r.periodUs, 108000);
    EXPECT_EQ(r.reserved96, 0x7F);
    EXPECT_TRUE(r.isRepeat());

    base::BinaryWriter w;
    WriteFrameData(w, 0, r);
    EXPECT_EQ(w.data(), bytes);
}

TEST(FormatRecords, FieldRecordReadsFieldsAndWritesBackSameBytes) {
    const Bytes bytes = test::fieldFixture();
    const FieldRecord r = ReadFieldData(base::BinaryReader(bytes), 0);
    EXPECT_EQ(r.id, 0x103);
    EXPECT_EQ(r.name, "用户码");
    EXPECT_EQ(r.text, "8");
    EXPECT_TRUE(r.isData());
    EXPECT_EQ(r.copyOfId, -1);
    EXPECT_EQ(r.invertedCopyId, 5);
    EXPECT_EQ(r.digitRange, "7-0");
    EXPECT_EQ(r.type, kFieldTypeData);
    EXPECT_EQ(r.value, 0x0102030405060708);
    EXPECT_TRUE(r.isUserParam());
    EXPECT_EQ(r.expression, "1:0+1:1");
    EXPECT_EQ(r.durationSumUs, -2);

    base::BinaryWriter w;
    WriteFieldData(w, 0, r);
    EXPECT_EQ(w.data(), bytes);
}

TEST(FormatRecords, RecordsAtAnOffsetAndPastTheEnd) {
    Bytes bytes(7, 0xEE);
    test::append(bytes, test::frameFixture());
    const base::BinaryReader reader(bytes);
    EXPECT_EQ(ReadFrameData(reader, 7).periodUs, 108000);
    // At offset 8 the buffer is one byte short of a frame record.
    EXPECT_THROW(ReadFrameData(reader, 8), base::FormatError);
    // These bytes do not hold a protocol record from offset 0.
    EXPECT_THROW(ReadProtocolData(reader, 0), base::FormatError);

    // Writing at an offset leaves the bytes before it alone.
    base::BinaryWriter w;
    // The same 7 filler bytes go first so the result compares with the whole buffer.
    w.bytes(0, Bytes(7, 0xEE));
    WriteFrameData(w, 7, ReadFrameData(reader, 7));
    EXPECT_EQ(w.data(), bytes);
}

TEST(FormatRecords, LengthByteAboveCapacityIsClampedAndTextIsCutOnWrite) {
    Bytes bytes = test::fieldFixture();
    bytes[4] = 0xFF; // name capacity is 10
    const FieldRecord r = ReadFieldData(base::BinaryReader(bytes), 0);
    EXPECT_EQ(r.name.size(), std::string("用户码").size() + 4); // 6 GB bytes + 4 zero bytes, clamped to 10

    FieldRecord longName;
    longName.name = "用户码用户码"; // 12 GB bytes: cut to 10 on a character boundary
    base::BinaryWriter w;
    WriteFieldData(w, 0, longName);
    // The length byte holds the cut length, and reading back loses the last character.
    EXPECT_EQ(w.data()[4], 10);
    EXPECT_EQ(ReadFieldData(base::BinaryReader(w.data()), 0).name, "用户码用户");
}

} // namespace
} // namespace ir::engine
