// Reading a memory image back from hand-made key areas: the keys read from their bytes, records
// that name no usable protocol, the chip's tick lengths, symbol codes read alike, and images
// damaged anywhere, which must never be read outside their bytes.

#include "DeviceTestFormats.h"
#include "ImageTestProject.h"
#include "device/image/ChipCodeReader.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/ChipUnits.h"
#include "device/image/DeviceHeaderBlock.h"
#include "engine/FormatDecoder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// Header: list 0 holds one key record, `protocols` protocols.
ByteArray headerOf(std::uint8_t protocols) {
    ByteArray header(kDeviceHeaderSize, 0);
    header[kHeaderKeyCounts] = 1;
    header[kHeaderProtocolCount] = protocols;
    return header;
}

class ImageDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        library_ = &shippedLibrary(&error);
        ASSERT_FALSE(library_->empty()) << error;
        info_ = makeProject({{1, false}, {2, false}}, 1);
        info_.SlotCount = info_.TabCount;
    }

    bool decode(const std::vector<std::uint16_t>& numbers, const ByteArray& keyArea,
                const ByteArray& header) {
        FormatDecoder decoder;
        return DecodeChipImage(numbers, keyArea, header, info_, 0, *library_, decoder);
    }

    ProtocolList* library_ = nullptr;
    core::Project info_;
};

// Key area of one list with key 1 only: list entry (first record at 0x4E = offset 30, 3-byte
// records), one code address (0x3F = offset 15) naming a code of length 1, bitmap, record.
const char* const kOneKeyArea = "01 4E 00 03 00 00 00 00 00 00 00 00 00 3F 00"
                                " 01"
                                " 01 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST_F(ImageDecode, ProtocolNumber338TakesItsParameterFromTheTwoKeyBytes) {
    const ByteArray area = hexBytes(std::string(kOneKeyArea) + " 00 34 41");
    EXPECT_TRUE(decode({338}, area, headerOf(1)));
    const core::SlotKey& key = info_.SlotKeys[0][0];
    EXPECT_EQ(key.LibIndex, FindProtocolIn(*library_, "PID0338"));
    EXPECT_EQ(key.ProtocolId, "PID0338");
    EXPECT_EQ(key.Params[0], 0x0134);
    EXPECT_EQ(info_.CodeNumber[0], "null");
    EXPECT_EQ(info_.SlotKeys[0][1].LibIndex, -1); // bit clear
}

// A list that also holds longer keys pads every record after its key bytes.
TEST_F(ImageDecode, ProtocolNumber338ReadsItsTwoBytesWhateverTheRecordLength) {
    struct Case {
        const char* recordLength;
        const char* record;
        std::int32_t want; // -1: no code
    };
    const Case cases[] = {{"03", "00 34 41", 0x0134},
                          {"04", "00 34 41 00", 0x0134},
                          {"09", "00 FF 7F 00 00 00 00 00 00", 0x3FFF},
                          {"02", "00 34", -1}};
    for (const Case& c : cases) {
        std::string area = kOneKeyArea;
        area.replace(area.find("4E 00 03"), 8, std::string("4E 00 ") + c.recordLength);
        info_.SlotKeys[0][0] = {};
        EXPECT_TRUE(decode({338}, hexBytes(area + " " + c.record), headerOf(1))) << c.record;
        const core::SlotKey& key = info_.SlotKeys[0][0];
        if (c.want < 0) {
            EXPECT_EQ(key.LibIndex, -1) << c.record;
            continue;
        }
        EXPECT_EQ(key.LibIndex, FindProtocolIn(*library_, "PID0338")) << c.record;
        EXPECT_EQ(key.Params[0], c.want) << c.record;
    }
}

TEST_F(ImageDecode, RecordsNamingNoUsableProtocolGiveNoCode) {
    struct Case {
        const char* record;
        std::vector<std::uint16_t> numbers;
        std::uint8_t protocols;
    };
    for (const Case& c : {Case{"03 34 41", {338, 338, 338}, 3}, // index 3 of three protocols
                          Case{"00 34 41", {4999}, 1},          // not in the library
                          Case{"00 34 41", {338}, 0}}) {        // the header counts no protocol
        info_.SlotKeys[0][0].LibIndex = 7;
        EXPECT_TRUE(
            decode(c.numbers, hexBytes(std::string(kOneKeyArea) + " " + c.record), headerOf(c.protocols)))
            << c.record;
        EXPECT_EQ(info_.SlotKeys[0][0].LibIndex, -1) << c.record;
    }
}

TEST_F(ImageDecode, SlotsWithACodeSetOrWithoutKeysAreLeftAlone) {
    const ByteArray area = hexBytes(std::string(kOneKeyArea) + " 00 34 41");
    info_.SlotKeys[0][0].LibIndex = 7;
    info_.CodeSetId[0] = 12;
    EXPECT_TRUE(decode({338}, area, headerOf(1)));
    EXPECT_EQ(info_.SlotKeys[0][0].LibIndex, 7);
    info_.CodeSetId[0] = -1;
    ByteArray header = headerOf(1);
    header[kHeaderKeyCounts] = 0;
    EXPECT_TRUE(decode({338}, area, header));
    EXPECT_EQ(info_.SlotKeys[0][0].LibIndex, 7);
    EXPECT_EQ(info_.CodeNumber[0], "");
}

TEST(ChipTypeTick, TimingWordOf100TicksByChip) {
    struct Case {
        std::int32_t chipType;
        std::int32_t modelId;
        std::int32_t us;
    };
    for (const Case& c : {Case{4, 0x0707, 601}, Case{7, 0x0707, 601}, Case{0, 0x0707, 670},
                          Case{4, 0x0708, 670}, Case{8, 0, 599}, Case{100, 0x0707, 599}, Case{3, 0, 670}})
        EXPECT_EQ(std::lround(100 * ChipTypeTickUs(c.chipType, c.modelId)), c.us)
            << c.chipType << " " << c.modelId;
}

TEST(ChipCodeToWave, SymbolCode8ReadsLikeSymbolCode4) {
    // Without length byte: kind, carrier, repeat start/end, second frame, timing words (two
    // symbols of four durations), stream of one 1-digit chunk, no pairs.
    ByteArray code = hexBytes("04 00 00 01 01 0A 00 14 00 1E 00 28 00 32 00 3C 00 46 00 50 00 01 80");
    const ByteArray record = hexBytes("00 01");
    const Int32List expected = {50, -60, 70, -80};
    EXPECT_EQ(ChipCodeToWave(record, code, nullptr, 1.0), expected);
    code[0] = 0x08;
    EXPECT_EQ(ChipCodeToWave(record, code, nullptr, 1.0), expected);
    code[0] = 0x06;
    EXPECT_TRUE(ChipCodeToWave(record, code, nullptr, 1.0).empty());
}

TEST(DecodePid0292Keys, DataChunksTakeConstantOrKeyBytesInTurn) {
    // Stream: a varying chunk, a constant chunk, a toggle, pair 0; then pair 0 and one constant.
    const ByteArray code = hexBytes("00 00 00 04 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                    " 04 87 97 A3 00  01 00 01 00 10  5A");
    EXPECT_EQ(DecodePid0292Keys(hexBytes("00 33"), code), Int32List({0x33, 0x5A}));
    EXPECT_FALSE(DecodePid0292Keys(hexBytes("00"), code));
    EXPECT_FALSE(DecodePid0292Keys(hexBytes("00 33"), ByteArray(code.begin(), code.end() - 1)));
}

TEST(SplitMemoryImage, RefusesOffsetsBeyondTheImage) {
    ByteArray image(40, 0);
    image[kHeaderRecordsEnd] = 40;
    image[kHeaderNameOffset] = 36;
    image[kHeaderNameLength] = 2;
    image[kHeaderProtocolCount] = 1;
    ChipImageParts parts;
    EXPECT_TRUE(SplitMemoryImage(image, parts));
    EXPECT_EQ(parts.keyArea.size(), 8u);
    EXPECT_EQ(parts.protocolNumbers.size(), 1u);
    image[kHeaderProtocolCount] = 2;
    EXPECT_FALSE(SplitMemoryImage(image, parts));
    image[kHeaderProtocolCount] = 1;
    image[kHeaderRecordsEnd] = 41;
    EXPECT_FALSE(SplitMemoryImage(image, parts));
    EXPECT_FALSE(SplitMemoryImage(ByteArray(31, 0), parts));
}

TEST_F(ImageDecode, DamagedImagesAreReadWithinTheirBytes) {
    // A real image, then every byte in turn and random runs of bytes changed, and cut short.
    info_ = makeProject(numberedKeys(8), 1);
    const std::int32_t nec = FindProtocolIn(*library_, "PID0051");
    for (std::size_t k = 0; k < 8; ++k)
        setKey(info_, 0, k, *library_, nec, {1, 2, static_cast<std::int32_t>(k)});
    for (std::uint8_t& state : info_.SlotState)
        state = core::kSlotFromFile;
    ReportedMessages messages;
    const std::optional<ByteArray> built = buildImage(info_, *library_, messages);
    ASSERT_TRUE(built);
    FormatDecoder decoder;
    const ByteArray image = *built;
    std::mt19937 random(5);
    for (std::size_t round = 0; round < 3 * image.size(); ++round) {
        ByteArray damaged = image;
        if (round < image.size()) {
            damaged[round] ^= static_cast<std::uint8_t>(1 + random() % 255);
        } else {
            for (int n = 0; n < 8; ++n)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            damaged.resize(1 + random() % damaged.size());
        }
        ChipImageParts parts;
        if (!SplitMemoryImage(damaged, parts)) continue;
        core::Project copy = info_;
        copy.SlotCount = copy.TabCount;
        DecodeChipImage(parts.protocolNumbers, parts.keyArea, parts.header, copy, 0, *library_, decoder);
        // Also a key area cut anywhere under a good header.
        const ByteArray cut(parts.keyArea.begin(),
                            parts.keyArea.begin() +
                                static_cast<std::ptrdiff_t>(random() % (parts.keyArea.size() + 1)));
        DecodeChipImage(parts.protocolNumbers, cut, parts.header, copy, 0, *library_, decoder);
    }
}

} // namespace
} // namespace ir::device::test

namespace ir::device::test {
namespace {

// A raw wave read back takes the carrier its code byte stands for: one that gives the same byte,
// near the one programmed.
TEST(ChipCarrierHz, GivesBackACarrierOfTheSameCode) {
    struct Chip {
        std::int32_t modelType;
        std::int32_t modelId;
    };
    for (const Chip chip :
         {Chip{0, 0x1234}, Chip{3, 0x1234}, Chip{100, 0x1234}, Chip{10, 0x1234}, Chip{4, kModelId0707}})
        for (const std::int32_t hz : {30000, 36000, 38000, 40000, 56000}) {
            const std::uint8_t code = ChipCarrierCode(hz, chip.modelType, chip.modelId);
            const std::int32_t back = ChipCarrierHz(code, chip.modelType, chip.modelId);
            EXPECT_EQ(ChipCarrierCode(back, chip.modelType, chip.modelId), code)
                << chip.modelType << " " << hz;
            EXPECT_NEAR(back, hz, hz / 40) << chip.modelType << " " << hz;
        }
    EXPECT_EQ(ChipCarrierHz(0, 3, 0x1234), 0);
}

} // namespace
} // namespace ir::device::test
