// The memory image builder: a small project's image against bytes written by hand from the
// layout, the factory test image, the header's slot fields, the run-time protocols that stand in
// for protocols the chip cannot express, and every way a project is refused (through the
// reporter, with the project's image left as it was).

#include "../../engine/TestFormats.h"
#include "DeviceTestFormats.h"
#include "ImageTestProject.h"
#include "core/SlotEditing.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/ChipKindCode.h"
#include "device/image/RemoteImageBuilder.h"
#include "engine/UserProtocols.h"

#include <gtest/gtest.h>

namespace ir::device::test {
namespace {

using namespace ir::engine;

const DeviceDateHour kStamp{2031, 5, 17, 14};

void necWithRepeat(ProtocolFormat& f) {
    buildNec(f, true);
}

// A format whose "|" field does not start with a pair: codable by its symbols and frames, but
// its code cannot be built.
void buildBadAlternatives(ProtocolFormat& f) {
    buildNec(f, false);
    FormatNode& frame = *f.root().children().front();
    engine::test::addFixed(f, frame, 5, "560,-560,560|560,-1690");
}

// A format whose frame sends its last digit with waveforms of its own: not chip-codable.
void buildOwnLastDigit(ProtocolFormat& f) {
    buildNec(f, false);
    f.root().children().front()->frameData().lastDigitWithSymbols = 0;
}

struct Built {
    bool ok = false;
    ReportedMessages messages;
};

class ImageBuilder : public ::testing::Test {
  protected:
    // Two tabs; keys 1 and 112 are code keys, key 3 learnable.
    void SetUp() override {
        library_ = libraryOf(necWithRepeat, "PID0900");
        info_ = makeProject({{1, false}, {112, false}, {3, true}}, 2, 10);
        for (std::uint8_t& state : info_.SlotState)
            state = core::kSlotFromFile;
        info_.Brand[0] = "AB";
        info_.Model[0] = "X1";
    }

    void build(Built& b, std::int32_t learnBase = 0, bool serialFamily = false) {
        RemoteImageSettings settings;
        settings.modelType = info_.ModelType;
        settings.learnBaseAddress = learnBase;
        settings.serialFamily = serialFamily;
        settings.stamp = kStamp;
        FormatDecoder decoder;
        std::optional<ByteArray> image =
            BuildRemoteImage(info_, library_, decoder, settings, b.messages.reporter);
        b.ok = image.has_value();
        if (image) image_ = std::move(*image);
    }

    // The build fails with this one message.
    void expectRefused(const std::string& text, std::int32_t learnBase = 0, bool serialFamily = false) {
        Built b;
        build(b, learnBase, serialFamily);
        EXPECT_FALSE(b.ok);
        ASSERT_EQ(b.messages.texts.size(), 1u);
        EXPECT_EQ(b.messages.texts[0], text);
        EXPECT_EQ(b.messages.captions[0], "Error");
    }

    ProtocolList library_;
    core::Project info_;
    ByteArray image_; // the last image built
};

TEST_F(ImageBuilder, SmallProjectGivesTheHandWrittenImage) {
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    setKey(info_, 0, 1, library_, 0, {0x12, 0x56});
    Built b;
    build(b);
    ASSERT_TRUE(b.ok) << ::testing::PrintToString(b.messages.texts);
    EXPECT_TRUE(b.messages.texts.empty());
    const ByteArray expected = hexBytes(
        // header: no factory sets, kinds 2 2 (tabs 0, 1), names at 0x71 (12 bytes), list 0 holds 2
        // keys, 2 tabs, 2031-05-17 14h, counter 2, data sum B8, check 46, 1 protocol, records end 0x71
        "FF FF FF FF FF FF FF FF 02 02 00 00 71 00 0C 02 00 00 00 02 1F 05 11 0E 00 02 00 B8 46 01 71 00"
        // 2 key lists: list 0 first record at 0x7B (image 107), records of 3 bytes; list 1 has no
        // keys, its address where its bitmap would be (113) + 30; lists 2 and 3 unused
        " 02 7B 00 03 8F 00 00 00 00 00 00 00 00"
        // the code of protocol 0 at 0x3F (image 47)
        " 3F 00"
        " 2E 20 4E 06 07 05 30 02 30 02 00 00 00 00 30 02 9A 06 00 00 00 00 07 00 97 87 87 41 02 41"
        " 28 23 94 11 00 30 02 E0 A5 01 28 23 CA 08 00 12"
        // list 0: bitmap with keys 1 and 112, then their records (protocol 0, command, ~command)
        " 01 00 00 00 00 00 00 00 00 00 00 00 00 80 00 34 CB 00 56 A9"
        // names: AB CR X1 CR, then three empty slots
        " 41 42 0D 58 31 0D 0D 0D 0D 0D 0D 0D"
        // protocol numbers: 900
        " 84 03");
    EXPECT_EQ(image_, expected);
}

TEST_F(ImageBuilder, FactoryTestImageSendsTheKeyNumbersOnEveryKeyOfListZero) {
    std::string error;
    const ProtocolList& library = shippedLibrary(&error);
    ASSERT_FALSE(library.empty()) << error;
    ProtocolList work;
    FormatDecoder decoder;
    ImageKeyLists keys = CollectImageKeys(info_, library, decoder, work);
    ASSERT_TRUE(MakeFactoryTestKeys(keys, library, work));
    ASSERT_EQ(keys.lists.size(), 2u);
    ASSERT_EQ(keys.lists[0].size(), 112u);
    EXPECT_EQ(keys.lists[0][11].keyNumber, 12);
    EXPECT_EQ(keys.lists[0][11].params, Int32List({191, 18, 12}));
    EXPECT_EQ(keys.lists[0][111].params, Int32List({191, 0x112, 112}));
    for (const ImageKey& key : keys.lists[1])
        EXPECT_EQ(key.protocol, -1);

    // The whole image: slot 0's code number asks for it, whatever the slots hold.
    CloneFormat(*library[static_cast<std::size_t>(FindProtocolIn(library, "PID0051"))].format,
                *library_[0].format);
    info_.CodeNumber[0] = "kxqm";
    Built b;
    build(b);
    ASSERT_TRUE(b.ok);
    ChipImageParts parts;
    ASSERT_TRUE(SplitMemoryImage(image_, parts));
    EXPECT_EQ(parts.header[kHeaderKeyCounts], 112);
    EXPECT_EQ(parts.header[kHeaderKeyCounts + 1], 0);
    EXPECT_EQ(parts.protocolNumbers, std::vector<std::uint16_t>({51}));
    const std::size_t first = ImageWord(parts.keyArea, 1) - kKeyAreaDeviceBase;
    EXPECT_EQ(ByteArray(parts.keyArea.begin() + static_cast<std::ptrdiff_t>(first - 14),
                        parts.keyArea.begin() + static_cast<std::ptrdiff_t>(first)),
              ByteArray(14, 0xFF));
}

TEST_F(ImageBuilder, CodeSetIdsStandOnlyForFactorySetsOfTheKeyLists) {
    // One tab: one key list. Every slot a factory set, so no protocol numbers either.
    info_ = makeProject({{1, false}, {112, false}}, 1, 10);
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    info_.CodeSetId[0] = 1234;
    info_.CodeSetId[1] = 1234;
    Built b;
    build(b);
    ASSERT_TRUE(b.ok);
    const ByteArray& image = image_;
    EXPECT_EQ(ByteArray(image.begin(), image.begin() + 12), hexBytes("D2 04 FF FF FF FF FF FF 00 00 00 00"));
    EXPECT_EQ(image[kHeaderProtocolCount], 0);
    EXPECT_EQ(image[kHeaderDataSum], 0);
    // The image ends with the name block.
    EXPECT_EQ(image.size(), ImageWord(image, kHeaderNameOffset) + image[kHeaderNameLength]);
    EXPECT_TRUE(VerifyDeviceHeader(image));
}

TEST_F(ImageBuilder, NoKeyWithACodeIsAnUnknownError) {
    expectRefused("Unknown error founded");
}

TEST_F(ImageBuilder, ProtocolThatDoesNotCompileStopsTheBuild) {
    library_ = libraryOf(buildBadAlternatives, "PID0910");
    ASSERT_TRUE(IsChipCodable(*library_[0].format));
    setKey(info_, 0, 0, library_, 0, {1, 2});
    expectRefused("PID0910 error!");
}

TEST_F(ImageBuilder, ImageThatWouldReachTheLearningBlocksAsWrittenIsRefused) {
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    setKey(info_, 0, 1, library_, 0, {0x12, 0x56});
    // The image is 127 bytes from device address 16; the programming thread seals it (131
    // bytes), the serial programmers pad that to 144.
    struct Case {
        std::int32_t learnBase;
        bool serialFamily;
        const char* refusal; // null: it fits
    };
    const Case cases[] = {
        {147, false, nullptr},
        {146, false, "The memory image of this project needs 131 bytes; the remote holds 130."},
        {160, true, nullptr},
        {159, true, "The memory image of this project needs 144 bytes; the remote holds 143."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learnBase);
        if (c.refusal) {
            expectRefused(c.refusal, c.learnBase, c.serialFamily);
            continue;
        }
        Built fits;
        build(fits, c.learnBase, c.serialFamily);
        EXPECT_TRUE(fits.ok) << ::testing::PrintToString(fits.messages.texts);
        EXPECT_EQ(image_.size(), 127u);
    }
}

TEST_F(ImageBuilder, NamesPastTheNameBlockAreRefusedNotCut) {
    // Eight slots of the longest brands and models: 8 x (16 + 1 + 16 + 1) = 272 bytes.
    info_ = makeProject({{1, false}, {3, true}}, 4, 10);
    for (std::uint8_t& state : info_.SlotState)
        state = core::kSlotFromFile;
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    for (std::size_t s = 0; s < 8; ++s) {
        info_.Brand[s] = std::string(core::kSlotBrandCapacity, static_cast<char>('A' + s));
        info_.Model[s] = std::string(core::kSlotModelCapacity, static_cast<char>('a' + s));
    }
    expectRefused("The brands and models of the slots need 272 bytes; the remote keeps 255. Shorten the "
                  "names of slot 8.");
    // 255 bytes fit, and every name comes back whole.
    info_.Brand[0].clear();
    info_.Model[0].resize(core::kSlotModelCapacity - 1);
    Built fits;
    build(fits);
    ASSERT_TRUE(fits.ok) << ::testing::PrintToString(fits.messages.texts);
    const std::size_t nameAt = ImageWord(image_, kHeaderNameOffset);
    ASSERT_EQ(image_[kHeaderNameLength], 255);
    core::Project back = info_;
    for (std::size_t s = 0; s < 8; ++s)
        back.Brand[s] = back.Model[s] = "?";
    core::SetSlotBrandModels(back, std::string(image_.begin() + static_cast<std::ptrdiff_t>(nameAt),
                                               image_.begin() + static_cast<std::ptrdiff_t>(nameAt + 255)));
    for (std::size_t s = 0; s < 8; ++s) {
        EXPECT_EQ(back.Brand[s], info_.Brand[s]) << s;
        EXPECT_EQ(back.Model[s], info_.Model[s]) << s;
    }
}

TEST(ImageBytesWritten, SealedAndOnTheSerialPathPaddedToFrames) {
    struct Case {
        std::size_t image;
        bool serialFamily;
        std::size_t written;
    };
    for (const Case& c : {Case{100, false, 104}, Case{100, true, 112}, Case{108, true, 112},
                          Case{109, true, 128}, Case{65501, true, 65520}})
        EXPECT_EQ(WrittenImageBytes(c.image, c.serialFamily), c.written) << c.image << " " << c.serialFamily;
}

TEST(ImageByteLimit, SixteenBitAddressesAndTheLearningBlocks) {
    EXPECT_EQ(ImageByteLimit(0), 0x10000u - 16);     // no learning blocks
    EXPECT_EQ(ImageByteLimit(16), 0x10000u - 16);    // none above the image's start
    EXPECT_EQ(ImageByteLimit(0x700), 0x700u - 16);   // every key learnable
    EXPECT_EQ(ImageByteLimit(0x800), 0x800u - 16);   // macro keys
    EXPECT_EQ(ImageByteLimit(0x1000), 0x1000u - 16); // four slots or more
    EXPECT_EQ(ImageByteLimit(0x20000), 0x10000u - 16);
    // The serial trailer's 16-bit end address must not wrap to 0.
    EXPECT_EQ(ImageByteLimit(0, true), 0xFFFFu - 16);
    EXPECT_EQ(ImageByteLimit(0x800, true), 0x800u - 16);
}

TEST_F(ImageBuilder, ProjectsBeyondTheLayoutAreRefused) {
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    info_.Keys[0].KeyId = 113;
    expectRefused("Key list 0 holds a key numbered 113; a memory image holds keys 1 to 112.");

    info_ = makeProject(numberedKeys(4), 5, 10);
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    expectRefused("This remote model has 5 key lists; a memory image holds at most 4.");
}

TEST_F(ImageBuilder, ProtocolTheChipCannotExpressBecomesARunTimeProtocol) {
    library_ = libraryOf(buildOwnLastDigit, "PID0920");
    ASSERT_FALSE(IsChipCodable(*library_[0].format));
    setKey(info_, 0, 0, library_, 0, {0x12, 0x34});
    setKey(info_, 0, 1, library_, 0, {0x12, 0x56});
    Built b;
    build(b);
    ASSERT_TRUE(b.ok) << ::testing::PrintToString(b.messages.texts);
    ChipImageParts parts;
    ASSERT_TRUE(SplitMemoryImage(image_, parts));
    EXPECT_EQ(parts.protocolNumbers, std::vector<std::uint16_t>({kFirstUserPid}));
    EXPECT_EQ(library_.size(), 1u);

    // No library holds run-time protocols, so the read-back leaves those keys without a code;
    // that is no failure to recognise.
    EXPECT_TRUE(readBack(image_, info_, 0, library_));
    EXPECT_EQ(info_.SlotKeys[0][0].LibIndex, -1);
    EXPECT_EQ(info_.SlotKeys[0][1].LibIndex, -1);
    EXPECT_EQ(info_.CodeNumber[0], "null");
}

TEST_F(ImageBuilder, RawWavesBecomeRunTimeProtocolsAndShortOnesAreLeftOut) {
    // Key 3 is learnable: the learning slot of tab 0 gives it to list 0.
    ProtocolFormat nec;
    buildNec(nec, false);
    Int32List wave01us;
    for (const std::int32_t d : encodeOnce(nec, {0x12, 0x34}))
        wave01us.push_back(d * 10);
    info_.SlotWaves[1].assign(info_.SlotKeys[1].size(), {});
    info_.SlotWaves[1][2] = {38000, wave01us};
    info_.SlotWaves[1][0] = {38000, {5600}}; // one duration: no code
    Built b;
    build(b);
    ASSERT_TRUE(b.ok) << ::testing::PrintToString(b.messages.texts);
    ChipImageParts parts;
    ASSERT_TRUE(SplitMemoryImage(image_, parts));
    EXPECT_EQ(parts.protocolNumbers, std::vector<std::uint16_t>({kFirstUserPid}));
    EXPECT_EQ(parts.header[kHeaderKeyCounts], 1);
    // Key 3's bit only.
    const std::size_t first = ImageWord(parts.keyArea, 1) - kKeyAreaDeviceBase;
    EXPECT_EQ(parts.keyArea[first - 14], 0x04);
}

TEST_F(ImageBuilder, EachLearnedKeyTakesItsOwnWaveWhateverTheWaveListsLength) {
    ProtocolFormat nec;
    buildNec(nec, false);
    Int32List wave01us;
    for (const std::int32_t d : encodeOnce(nec, {0x12, 0x34}))
        wave01us.push_back(d * 10);
    const RawWave learned{38000, wave01us};
    const RawWave onePair{38000, {5600, -5600, 5600, -5600, 5600, -5600}}; // no run-time protocol
    // Keys 1 and 112 are code keys, 3 and 4 learnable: the learning slot of tab 0 (slot 1)
    // gives key 3 (index 2) and key 4 (index 3) to list 0.
    struct Case {
        const char* what;
        std::size_t slotKeys; // entries of slot 1's key list
        std::vector<std::pair<std::size_t, RawWave>> waves;
        std::size_t waveListLength;
        std::uint8_t bitmapByte; // key 3 = 0x04, key 4 = 0x08
        const char* refusal;     // null: builds
    };
    const Case cases[] = {
        {"as long as the keys", 4, {{2, learned}}, 4, 0x04, nullptr},
        {"shorter than the keys", 4, {{2, learned}}, 3, 0x04, nullptr},
        {"longer than the keys", 4, {{3, learned}}, 6, 0x08, nullptr},
        {"two keys, longer list", 5, {{2, learned}, {3, learned}}, 5, 0x0C, nullptr},
        {"a wave past the model's keys",
         5,
         {{2, learned}, {4, learned}},
         5,
         0,
         "These keys have a code the memory image cannot take: slot 2, key 5."},
        {"a wave no run-time protocol decodes",
         4,
         {{2, learned}, {3, onePair}},
         4,
         0,
         "These keys have a code the memory image cannot take: slot 2, key 4 (K4)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info_ = makeProject({{1, false}, {112, false}, {3, true}, {4, true}}, 2, 10);
        info_.SlotKeys[1].resize(c.slotKeys);
        info_.SlotWaves[1].assign(c.waveListLength, {});
        for (const auto& [at, wave] : c.waves)
            info_.SlotWaves[1][at] = wave;
        if (c.refusal) {
            expectRefused(c.refusal);
            continue;
        }
        Built b;
        build(b);
        ASSERT_TRUE(b.ok) << ::testing::PrintToString(b.messages.texts);
        ChipImageParts parts;
        ASSERT_TRUE(SplitMemoryImage(image_, parts));
        const std::size_t first = ImageWord(parts.keyArea, 1) - kKeyAreaDeviceBase;
        EXPECT_EQ(parts.keyArea[first - 14], c.bitmapByte);
    }
}

} // namespace
} // namespace ir::device::test
