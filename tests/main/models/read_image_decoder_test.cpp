// The bytes of a Read back into a project: both header layouts checked against the bytes, the
// model choice, and a full image of a programmed project decoded into an empty one.

#include "ImageTestProject.h"
#include "base/TextCodec.h"
#include "core/CodeNumberForm.h"
#include "core/LanguageTexts.h"
#include "core/ModelRecord.h"
#include "core/SlotQueries.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/LearningBlocks.h"
#include "main/models/ReadImageDecoder.h"

#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;

namespace {

constexpr std::uint16_t kModel = 0x1234;

// A device-type-1 image: header, block, text and words; sizes as given.
engine::ByteArray shortImage(std::size_t size, std::uint8_t textLength, std::uint8_t words,
                             bool complement = true) {
    // Zero-filled, so every byte the caller leaves unset reads as zero. With complement false,
    // bytes 6..7 repeat the model word instead of holding its inverse, so the identification check
    // fails.
    engine::ByteArray b(size, 0);
    if (size >= 16) {
        // The model word is stored low byte first. For 0x1234, byte 0 is 0x34 and byte 1 is 0x12.
        // The complement bytes are then 0xCB and 0xED.
        b[0] = kModel & 0xFF;
        b[1] = kModel >> 8;
        b[6] = static_cast<std::uint8_t>(complement ? ~b[0] : b[0]);
        b[7] = static_cast<std::uint8_t>(complement ? ~b[1] : b[1]);
    }
    // Block offsets 26 and 44 are written only when byte 60 exists. The 62-byte "no block" case
    // therefore keeps them at zero.
    if (size > 16 + 44) {
        // The block starts at byte 16. Its text length sits at block offset 26 and its protocol
        // word count at offset 44. The cases below expect the block to end at byte 63, followed by
        // the text and then two bytes per word.
        b[16 + 26] = textLength;
        b[16 + 44] = words;
    }
    return b;
}

// A config-layout image. It has the model word at 0..1 and no identification word. The text length
// is at 18 and the word count at 33. The cases below expect the bare block to be 36 bytes,
// followed by the text and two bytes per word.
engine::ByteArray configImage(std::size_t size, std::uint8_t textLength, std::uint8_t words) {
    engine::ByteArray b(size, 0);
    // The comma operator lets one guard cover both assignments on the line.
    if (size >= 2) b[0] = kModel & 0xFF, b[1] = kModel >> 8;
    if (size > 33) b[18] = textLength, b[33] = words;
    return b;
}

// Each case sizes the bytes against the lengths the header claims. Short layout, text 5 and words
// 2: 63 + 5 + 2*2 = 72 bytes fit, and 71 overrun. Config layout with 255 words needs 36 + 510
// bytes but has 64, so it overruns. Device type 1 picks the short layout; 0 and 2 both pick
// config.
TEST(ReadImageHeader, EveryLengthTheHeaderNamesMustLieInsideTheBytes) {
    struct Case {
        const char* what;
        engine::ByteArray bytes;
        std::uint8_t deviceType;
        ReadImageCheck want;
    };
    const Case cases[] = {
        {"short: no block", shortImage(62, 0, 0), 1, ReadImageCheck::TooShort},
        {"short: bare block", shortImage(63, 0, 0), 1, ReadImageCheck::Ok},
        {"short: text and words fit exactly", shortImage(63 + 5 + 4, 5, 2), 1, ReadImageCheck::Ok},
        {"short: last word cut", shortImage(63 + 5 + 3, 5, 2), 1, ReadImageCheck::Overrun},
        {"short: text past the end", shortImage(63 + 4, 5, 0), 1, ReadImageCheck::Overrun},
        {"config: no block", configImage(35, 0, 0), 0, ReadImageCheck::TooShort},
        {"config: bare block", configImage(36, 0, 0), 2, ReadImageCheck::Ok},
        {"config: text and words fit exactly", configImage(36 + 3 + 2, 3, 1), 0, ReadImageCheck::Ok},
        {"config: word cut", configImage(36 + 3 + 1, 3, 1), 0, ReadImageCheck::Overrun},
        {"config: 255 words claimed", configImage(64, 0, 255), 0, ReadImageCheck::Overrun},
        {"empty", {}, 0, ReadImageCheck::TooShort},
    };
    for (const Case& c : cases) {
        ReadImageHeader header;
        // The third argument is the slot count (4 here) and the fourth asks for split key counts.
        // Only the check result is compared, so a fresh header per case is enough.
        EXPECT_EQ(readHeader(c.bytes, c.deviceType, 4, false, header), c.want) << c.what;
    }
}

TEST(ReadImageHeader, FieldsOfBothLayouts) {
    // 63 + 2 + 4 = 69 bytes hold the bare block, two text bytes and two protocol words.
    engine::ByteArray s = shortImage(63 + 2 + 4, 2, 2);
    s[10] = 0;                          // holds codes
    // Code set ids are little-endian pairs: 0x3039 is 12345. The 0xFFFF of slot 1 is reported as
    // it stands.
    s[16 + 0] = 0x39, s[16 + 1] = 0x30; // slot 0: set 12345
    s[16 + 2] = 0xFF, s[16 + 3] = 0xFF; // slot 1: none
    s[16 + 27] = 4, s[16 + 31] = 3;     // key counts of slot 0 (split adds byte 31)
    // The protocol words follow the block and the text, so the first one starts at 63 + 2 = 65.
    s[63 + 2] = 0x51, s[63 + 3] = 0x00; // word 0x0051
    ReadImageHeader h;
    // With split key counts on, slot 0's count is byte 27 plus byte 31: 4 + 3 = 7. With them off,
    // just the 4 of byte 27 is reported.
    ASSERT_EQ(readHeader(s, 1, 2, true, h), ReadImageCheck::Ok);
    EXPECT_EQ(h.layout, ReadImageLayout::Short);
    EXPECT_EQ(h.modelId, kModel);
    EXPECT_TRUE(h.complementMatches);
    EXPECT_TRUE(h.holdsCodes);
    EXPECT_EQ(h.codeSetIds, (std::vector<std::uint16_t>{12345, 0xFFFF}));
    EXPECT_EQ(h.keyCounts, (std::vector<std::int32_t>{7, 0}));
    EXPECT_EQ(h.protocolWords, (std::vector<std::uint16_t>{0x0051, 0}));
    ASSERT_EQ(readHeader(s, 1, 2, false, h), ReadImageCheck::Ok);
    EXPECT_EQ(h.keyCounts, (std::vector<std::int32_t>{4, 0}));
    // Flipping one bit of the complement still passes the length check. The mismatch only shows in
    // complementMatches, and chooseReadModel acts on it later.
    s[6] ^= 1;
    ASSERT_EQ(readHeader(s, 1, 2, false, h), ReadImageCheck::Ok);
    EXPECT_FALSE(h.complementMatches);

    // 36 + 1 + 2 = 39 bytes: the bare config block, one text byte and one protocol word.
    engine::ByteArray k = configImage(36 + 1 + 2, 1, 1);
    k[4] = 7, k[5] = 0; // slot 0: set 7
    k[12] = 0;          // factory
    k[19] = 9;          // key count of slot 0
    k[28] = 1;          // no code pages
    // The single protocol word starts right after the one text byte at 36 + 1 = 37. It reads
    // little-endian as 0x0103.
    k[37] = 0x03, k[38] = 0x01;
    // The slot count of 1 yields vectors of exactly one entry each.
    ASSERT_EQ(readHeader(k, 0, 1, false, h), ReadImageCheck::Ok);
    EXPECT_EQ(h.layout, ReadImageLayout::Config);
    EXPECT_FALSE(h.holdsCodes);
    EXPECT_TRUE(h.complementMatches); // this layout has no identification word
    EXPECT_EQ(h.codeSetIds, (std::vector<std::uint16_t>{7}));
    EXPECT_EQ(h.keyCounts, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(h.protocolWords, (std::vector<std::uint16_t>{0x0103}));
}

// Auto-identify loads only when the identification word matches and the model is known. A mismatch
// or an unknown model asks instead. Without auto-identify the identification word is ignored: any
// known count keeps the loaded model, and a count of zero gives Unknown.
TEST(ReadImageModel, TheChoiceOfModel) {
    struct Case {
        bool autoIdentify;
        bool complement;
        std::int32_t known;
        ReadModelChoice want;
    };
    const Case cases[] = {
        {true, true, 1, ReadModelChoice::Load},
        {true, false, 1, ReadModelChoice::Ask}, // a bad identification word asks even for a known model
        {true, true, 0, ReadModelChoice::Ask},
        {false, true, 1, ReadModelChoice::Keep},
        {false, false, 2, ReadModelChoice::Keep},
        {false, true, 0, ReadModelChoice::Unknown},
    };
    for (const Case& c : cases) {
        ReadImageHeader h;
        h.complementMatches = c.complement;
        EXPECT_EQ(chooseReadModel(c.autoIdentify, h, c.known), c.want)
            << c.autoIdentify << c.complement << c.known;
    }
}

// keyAreaChecks passes when the area holds at least `needed` bytes and those bytes sum, modulo
// 256, to `sum`. Needing 3 sums 1 + 2 + 3 = 6. Needing 5 of a 4-byte area fails whatever the sum.
TEST(ReadImageKeyArea, LengthAndSum) {
    const engine::ByteArray area{1, 2, 3, 250};
    struct Case {
        std::size_t needed;
        std::uint8_t sum;
        bool want;
    };
    const Case cases[] = {
        {0, 0, true},  {3, 6, true},  {4, 0, true}, // 256 wraps to 0
        {4, 1, false}, {5, 0, false}, {3, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyAreaChecks(area, c.needed, c.sum), c.want) << c.needed << "/" << int(c.sum);
}

// What a Read hands over for a built image: model word, device header, name block, key area.
bool readBytesOf(const engine::ByteArray& image, engine::ByteArray& bytes, std::int32_t& keyAreaAt) {
    // An image that does not split into header and key area produces no read bytes, and the
    // caller's assertion fails.
    device::ChipImageParts parts;
    if (!device::SplitMemoryImage(image, parts)) return false;
    // The first four bytes are the model word and its complement, low bytes first: 0x34, 0x12,
    // 0xCB, 0xED. The damage cases and the later tests edit bytes 18 and 28, the config layout's
    // text-length and no-code-pages bytes.
    bytes = {kModel & 0xFF, kModel >> 8, static_cast<std::uint8_t>(~kModel & 0xFF),
             static_cast<std::uint8_t>(~kModel >> 8)};
    bytes.insert(bytes.end(), parts.header.begin(), parts.header.end());
    // The name block is found through a word in the image header. It is copied whole: text length
    // plus two bytes per protocol word, the same sum readHeader checks against.
    const std::size_t nameAt = device::ImageWord(image, device::kHeaderNameOffset);
    const std::size_t nameBytes = image[device::kHeaderNameLength] + 2u * image[device::kHeaderProtocolCount];
    bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(nameAt),
                 image.begin() + static_cast<std::ptrdiff_t>(nameAt + nameBytes));
    // keyAreaAt marks where the key area begins in the read bytes. decode passes it on as
    // extKeyAreaPos.
    keyAreaAt = static_cast<std::int32_t>(bytes.size());
    bytes.insert(bytes.end(), parts.keyArea.begin(), parts.keyArea.end());
    return true;
}

// A project of model 0x1234 with three tabs of codes, built into an image, and the bytes a Read
// of it hands over: model word, device header, name block, key area.
class ReadImageDecoding : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shipped library lends its entries to this engine for the test.
        engine.ProtocolLib.swap(device::test::shippedLibrary());
        ASSERT_FALSE(engine.ProtocolLib.empty());
        // Three tabs of twelve keys for model 0x1234. Slot 0 gets one protocol with a third
        // parameter of 3k + 1 (1, 4, ..., 34), so every key differs. Slot 2 gets the other
        // protocol with k + 5. Slot 1 stays empty.
        original = device::test::makeProject(device::test::numberedKeys(12), 3, 0, kModel);
        const auto& library = engine.ProtocolLib;
        const std::int32_t nec = engine::FindProtocolIn(library, "PID0051");
        const std::int32_t sony = engine::FindProtocolIn(library, "PID0003");
        for (std::size_t k = 0; k < 12; ++k) {
            device::test::setKey(original, 0, k, library, nec,
                                 {0x20, 0xDF, static_cast<std::int32_t>(3 * k + 1)});
            device::test::setKey(original, 2, k, library, sony, {static_cast<std::int32_t>(k + 5), 1});
        }
        // Only the two programmed slots are marked as coming from a file.
        original.SlotState[0] = original.SlotState[2] = core::kSlotFromFile;
        device::test::ReportedMessages messages;
        const std::optional<engine::ByteArray> image = device::test::buildImage(original, library, messages);
        ASSERT_TRUE(image);
        ASSERT_TRUE(readBytesOf(*image, bytes, keyAreaAt));
        // A second project of the same shape with no keys, for decodes to fill.
        empty = device::test::makeProject(device::test::numberedKeys(12), 3, 0, kModel);
    }

    // The second swap hands the entries back, pairing with the swap in SetUp.
    void TearDown() override { engine.ProtocolLib.swap(device::test::shippedLibrary()); }

    // known is what countModels reports for the read model id, so 0 makes the model unknown.
    // nameElsewhere is what modelName returns for it.
    ReadImageResult decode(core::Project& into, const engine::ByteArray& read, std::int32_t known = 1,
                           const std::string& nameElsewhere = {}) {
        ReadImageHost host;
        // Records every model the decoder selects and accepts the choice.
        host.selectModel = [this](std::int64_t id, bool, bool) {
            selected.push_back(id);
            return true;
        };
        // Counts the times the decoder asks for a model and always declines. A read that reaches
        // this question is therefore refused.
        host.askAndPickModel = [this] {
            ++asked;
            return false;
        };
        host.countModels = [known](std::int64_t) { return known; };
        host.modelName = [nameElsewhere](std::int64_t) { return nameElsewhere; };
        // Built per call over the fixture's state, so each decode starts from the same core,
        // factory, name and engine objects.
        ReadImageDecoder decoder(into, core, factory, names, engine, reporter, host);
        ReadImageInput input;
        input.bytes = read;
        input.extKeyAreaPos = keyAreaAt;
        return decoder.decode(input);
    }

    core::CoreState core;
    core::FactoryDb factory;
    core::KeyNameStore names;
    engine::EngineState engine;
    core::MessageReporter reporter;
    core::Project original;
    core::Project empty;
    engine::ByteArray bytes;
    std::int32_t keyAreaAt = 0;
    std::vector<std::int64_t> selected;
    int asked = 0;
};

TEST_F(ReadImageDecoding, AProgrammedProjectReadsBackKeyForKey) {
    core.AutoIdentify = true;
    // With auto-identify on, a matching identification word and a known count of 1,
    // chooseReadModel gives Load. The model must be selected exactly once.
    const ReadImageResult result = decode(empty, bytes);
    ASSERT_TRUE(result.decoded);
    EXPECT_FALSE(result.refused) << result.refusal;
    EXPECT_EQ(selected, (std::vector<std::int64_t>{kModel}));
    // Slot 1 is skipped because it holds nothing to compare.
    for (std::size_t slot : {0u, 2u})
        for (std::size_t k = 0; k < 12; ++k) {
            EXPECT_EQ(empty.SlotKeys[slot][k].LibIndex, original.SlotKeys[slot][k].LibIndex)
                << slot << "/" << k;
            EXPECT_EQ(empty.SlotKeys[slot][k].Params, original.SlotKeys[slot][k].Params) << slot << "/" << k;
        }
    EXPECT_EQ(empty.SlotCount, original.SlotCount); // the decoders' slot count is put back
}

// Every damaged read is refused whole: the project keeps every key and no model is loaded.
TEST_F(ReadImageDecoding, DamagedReadsDecodeNothing) {
    core.AutoIdentify = true;
    struct Case {
        const char* what;
        std::function<void(engine::ByteArray&)> damage;
        bool slotsCleared; // the header checked but the key area did not
    };
    // The first three cases break the header or name block, so nothing is selected and the keys
    // stay. The last two break only the key area: one byte short fails the length, and flipping
    // bit 0x40 of the last byte changes its sum.
    const Case cases[] = {
        {"cut inside the block", [](engine::ByteArray& b) { b.resize(30); }, false},
        {"cut inside the protocol words",
         [this](engine::ByteArray& b) { b.resize(static_cast<std::size_t>(keyAreaAt) - 1); }, false},
        {"text claimed past the end", [](engine::ByteArray& b) { b[18] = 255; }, false},
        {"key area one byte short", [](engine::ByteArray& b) { b.pop_back(); }, true},
        {"key area sum wrong", [](engine::ByteArray& b) { b.back() ^= 0x40; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so an earlier case's decode cannot leave keys behind for the next
        // one.
        core::Project into = original;
        selected.clear();
        engine::ByteArray read = bytes;
        c.damage(read);
        const ReadImageResult result = decode(into, read);
        EXPECT_TRUE(result.refused);
        // Every kind of damage gives the same refusal text.
        EXPECT_EQ(result.refusal, core::GetLangMessage(core, 56));
        EXPECT_EQ(result.decoded, c.slotsCleared);
        if (!c.slotsCleared) {
            EXPECT_TRUE(selected.empty());
            EXPECT_EQ(into.SlotKeys, original.SlotKeys);
        } else {
            EXPECT_EQ(core::CountAssignedKeys(into), 0);
        }
    }
}

TEST_F(ReadImageDecoding, AnUnknownModelIsNamedAndNothingIsDecodedIntoTheLoadedOne) {
    struct Case {
        bool autoIdentify;
        int wantAsked;
    };
    // known is 0 in both runs. Without auto-identify that gives Unknown and nothing is asked. With
    // it, the decoder asks once, the host declines, and the read is refused.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        core.AutoIdentify = c.autoIdentify;
        core::Project into = original;
        asked = 0;
        selected.clear();
        const ReadImageResult result = decode(into, bytes, 0);
        EXPECT_FALSE(result.decoded);
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.unknownModel, kModel);
        // The model id appears in the refusal as four hex digits: 0x1234 becomes "1234".
        EXPECT_EQ(result.refusal, core::GetLangMessage(core, 271, {"1234"}));
        EXPECT_EQ(asked, c.wantAsked);
        EXPECT_TRUE(selected.empty());
        EXPECT_EQ(into.SlotKeys, original.SlotKeys);
    }
}

TEST_F(ReadImageDecoding, AModelOfAnotherFamilyIsNamedWithWhatToDo) {
    // The refusal is compared word for word with the English text below, which names both the read
    // model and the loaded project's print name.
    core.AppPath = IR_APP_DIR;
    original.PrintName = "NV-T5";
    for (const bool autoIdentify : {false, true}) {
        core.AutoIdentify = autoIdentify;
        core::Project into = original;
        // modelName returns "NV-SPECIAL" for the unknown id. The refusal names it and the same
        // advice comes back with auto-identify off or on.
        const ReadImageResult result = decode(into, bytes, 0, "NV-SPECIAL");
        EXPECT_FALSE(result.decoded);
        EXPECT_EQ(result.unknownModel, kModel);
        EXPECT_EQ(result.refusal,
                  "The remote control holds the model NV-SPECIAL (1234), which the programmers of the "
                  "loaded model NV-T5 do not read back; nothing was read into it. Choose NV-SPECIAL "
                  "(Configuration > Remote Control Model Set), then Read again.");
        EXPECT_EQ(into.SlotKeys, original.SlotKeys);
    }
}

// A model record of `keys` keys numbered from 1 and `pages` tabs.
core::ModelRecord recordOf(std::uint16_t id, const char* name, std::uint8_t keys, std::uint8_t pages) {
    // Every key entry is marked empty first, so entries past `keys` never carry a stale id.
    core::ModelRecord rec;
    for (core::ModelKeyEntry& entry : rec.Keys)
        entry.KeyId = core::kEmptyKeyId;
    // Ids run 1..keys with names K1, K2, ... For keys = 3 that is ids 1, 2, 3. Pages are named
    // Tab0, Tab1, ...
    for (std::uint8_t k = 0; k < keys; ++k) {
        rec.Keys[k].KeyId = static_cast<std::uint8_t>(k + 1);
        rec.Keys[k].Name = "K" + std::to_string(k + 1);
    }
    rec.KeyEntryCount = keys;
    rec.ModelId = id;
    rec.ModelName = name;
    rec.PageCount = pages;
    for (std::uint8_t p = 0; p < pages; ++p)
        rec.PageNames[p] = "Tab" + std::to_string(p);
    rec.DeviceType = core::kDeviceTypeBoth;
    return rec;
}

// The remote (model word 0x1234) holds the image of a three-tab model of 12 keys. It is read into
// a model that fits it, never into one that does not; a refusal names the models it fits.
TEST_F(ReadImageDecoding, TheImageIsReadOnlyIntoAModelItFits) {
    core.AppPath = IR_APP_DIR;
    const core::ModelRecord ownFits = recordOf(kModel, "OWN-3", 12, 3);
    const core::ModelRecord ownOneTab = recordOf(kModel, "OWN-1", 12, 1);
    const core::ModelRecord other = recordOf(0x2222, "OTHER-3", 20, 3);
    const core::ModelRecord fewKeys = recordOf(0x3333, "FEW-3", 6, 3);
    // One tab of twelve keys under another model id, 0x4444. The three-tab image does not fit it.
    core::Project oneTab = device::test::makeProject(device::test::numberedKeys(12), 1, 0, 0x4444);
    oneTab.PrintName = "ONE";
    empty.PrintName = "LOADED-3";
    struct Case {
        const char* what;
        std::uint8_t usbMode;
        const core::Project* loaded;
        core::ModelRecords family;
        bool decoded;
        std::string refusal;
    };
    // The first two cases decode into the three-tab project, whose shape matches the image
    // whichever records the family holds. The rest load the one-tab project. There, OTHER-3 (3
    // tabs, 20 keys) fits the image, FEW-3 with 6 keys and OWN-1 with one tab do not, and in HID
    // mode the fitting models are joined with " / ".
    const Case cases[] = {
        {"the remote's own model", 1, &empty, {ownFits, other}, true, ""},
        {"written for the loaded model", 1, &empty, {ownOneTab, fewKeys}, true, ""},
        {"written for another model",
         1,
         &oneTab,
         {ownOneTab, other},
         false,
         core::GetLangMessage(core, 501, {"OTHER-3", "ONE", "OTHER-3"})},
        {"the HID family",
         0,
         &oneTab,
         {ownOneTab, other, ownFits},
         false,
         core::GetLangMessage(core, 502, {"OTHER-3 / OWN-3", "ONE"})},
        {"no model fits", 1, &oneTab, {ownOneTab, fewKeys}, false, core::GetLangMessage(core, 503, {"ONE"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.UsbMode = c.usbMode;
        core::Project into = *c.loaded;
        const core::ModelRecords family = c.family;
        selected.clear();
        ReadImageHost host;
        // No case may select a model, so this only records.
        host.selectModel = [this](std::int64_t id, bool, bool) {
            selected.push_back(id);
            return true;
        };
        host.countModels = [](std::int64_t) { return 1; };
        // The family list is what the decoder sees as the models available to compare against.
        host.familyModels = [&family] { return family; };
        ReadImageDecoder decoder(into, core, factory, names, engine, reporter, host);
        ReadImageInput input;
        input.bytes = bytes;
        input.extKeyAreaPos = keyAreaAt;
        const ReadImageResult result = decoder.decode(input);
        EXPECT_EQ(result.decoded, c.decoded);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.refusal.empty(), c.decoded);
        EXPECT_TRUE(selected.empty());
        if (c.decoded)
            EXPECT_EQ(into.SlotKeys[2][3].Params, original.SlotKeys[2][3].Params);
        else
            EXPECT_EQ(into.SlotKeys, c.loaded->SlotKeys);
    }
}

TEST_F(ReadImageDecoding, WithoutAutomaticIdentificationAKnownModelDecodesIntoTheLoadedOne) {
    core.AutoIdentify = false;
    // Without auto-identify and with a known count of 1 the choice is Keep: nothing is selected,
    // but the keys still decode.
    const ReadImageResult result = decode(empty, bytes, 1);
    EXPECT_TRUE(result.decoded);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(empty.SlotKeys[0][3].Params, original.SlotKeys[0][3].Params);
}

TEST_F(ReadImageDecoding, AHeaderWithoutCodePagesClearsTheSlotsAndDecodesNothing) {
    core.AutoIdentify = true;
    engine::ByteArray read = bytes;
    // Byte 28 is the config layout's no-code-pages byte. The read is accepted, yet every slot is
    // cleared.
    read[28] = 1;
    core::Project into = original;
    const ReadImageResult result = decode(into, read);
    EXPECT_TRUE(result.decoded);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(core::CountAssignedKeys(into), 0);
}

} // namespace

namespace {

// A device-type-1 read without a key area: the model choice, the slots cleared, and the slots
// that hold codes but no factory set marked as coming from elsewhere.
TEST_F(ReadImageDecoding, AShortHeaderMarksItsSlotsAndDecodesNoKeysWithoutAKeyArea) {
    core.AutoIdentify = true;
    core::Project into = original;
    // The device type of the loaded project decides that the short layout is read.
    into.DeviceType = kShortImageDeviceType;
    // A bare 63-byte block with no key area; input.extKeyAreaPos is left at its default below.
    engine::ByteArray read = shortImage(63, 0, 0);
    read[16 + 16] = 1;                        // slot 0: not a factory set
    read[16 + 27] = 5;                        // slot 0 holds 5 keys
    read[16 + 2] = 0x39, read[16 + 3] = 0x30; // slot 1: factory set 12345, which the database lacks
    ReadImageHost host;
    std::vector<std::int64_t> loads;
    // Only selections that ask for loading are recorded, so selecting without a load does not
    // count.
    host.selectModel = [&loads](std::int64_t id, bool load, bool) {
        if (load) loads.push_back(id);
        return true;
    };
    host.countModels = [](std::int64_t) { return 1; };
    ReadImageDecoder decoder(into, core, factory, names, engine, reporter, host);
    ReadImageInput input;
    input.bytes = read;
    const ReadImageResult result = decoder.decode(input);
    EXPECT_TRUE(result.decoded);
    EXPECT_FALSE(result.refused);
    // Auto-identify with a matching word and a known model loads model 0x1234 once. No key is
    // assigned because there is no key area.
    EXPECT_EQ(loads, (std::vector<std::int64_t>{kModel}));
    EXPECT_EQ(core::CountAssignedKeys(into), 0);
    // Slot 0 is not a factory set but holds keys, so it is marked as coming from a file. Slot 1
    // names a set the empty factory database lacks and stays factory-or-empty.
    EXPECT_EQ(into.SlotState[0], core::kSlotFromFile);
    EXPECT_EQ(into.SlotState[1], core::kSlotFactoryOrEmpty);

    // The same header with a wrong identification word asks first.
    read[6] ^= 0xFF;
    int asked = 0;
    // A copy keeps selectModel and countModels and adds only the asking callback, which accepts.
    ReadImageHost asking = host;
    asking.askAndPickModel = [&asked] {
        ++asked;
        return true;
    };
    loads.clear();
    ReadImageDecoder again(into, core, factory, names, engine, reporter, asking);
    EXPECT_TRUE(again.decode(input).decoded);
    EXPECT_EQ(asked, 1);
    // After asking, the model is not loaded through selectModel.
    EXPECT_TRUE(loads.empty());
}

} // namespace

namespace {

// A four-page model whose last three keys are learnable (learning blocks 1 .. 3 of their page).
// A page whose block-mode byte is not D2 holds learned codes: its learnable keys come from the
// learning memory, never from the image, even where the memory ends before their blocks.
TEST_F(ReadImageDecoding, APageOfLearnedCodesTakesNoLearnableKeyFromTheImage) {
    std::vector<device::test::ModelKey> keys = device::test::numberedKeys(9);
    for (const std::uint8_t id : {56, 16, 19})
        keys.push_back({id, true});
    core::Project four = device::test::makeProject(keys, 4, 0, kModel);
    // Four tabs give eight slots, two per tab. The odd slot of each pair holds the learnable keys,
    // and slot / 2 is the page.
    ASSERT_EQ(four.SlotCount, 8);
    const std::int32_t nec = engine::FindProtocolIn(engine.ProtocolLib, "PID0051");
    // Non-learnable keys go into even slots and learnable ones into odd slots. The parameters
    // differ per slot (0x20 + slot) and per key (k + 1), so a key landing in the wrong place is
    // caught.
    for (std::size_t slot = 0; slot < 8; ++slot)
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k].learnable == (slot % 2 == 1))
                device::test::setKey(
                    four, slot, k, engine.ProtocolLib, nec,
                    {0x20 + static_cast<std::int32_t>(slot), 0xDF, static_cast<std::int32_t>(k + 1)});
    std::fill(std::begin(four.SlotState), std::end(four.SlotState), core::kSlotFromFile);
    device::test::ReportedMessages messages;
    const std::optional<engine::ByteArray> image =
        device::test::buildImage(four, engine.ProtocolLib, messages);
    ASSERT_TRUE(image);
    engine::ByteArray read;
    std::int32_t keyAreaPos = 0;
    ASSERT_TRUE(readBytesOf(*image, read, keyAreaPos));

    constexpr std::uint8_t D2 = 0xD2;
    constexpr std::uint8_t FF = 0xFF;
    struct Case {
        const char* what;
        std::array<std::uint8_t, 4> modes;
        std::size_t memoryBlocks; // zero blocks, which hold no code
        std::array<bool, 4> learnedFromImage;
    };
    // D2 pages take every key from the image. Erased pages (FF) with no memory leave their
    // learnable keys empty. In the last case 9 blocks cover the first page's 8 and one more, which
    // is short of page 2's blocks.
    const Case cases[] = {
        {"every page programmed", {D2, D2, D2, D2}, 0, {true, true, true, true}},
        {"pages 3 and 4 erased, no memory read", {D2, D2, FF, FF}, 0, {true, true, false, false}},
        {"page 2 learned, memory ends before its blocks", {D2, 0xE1, D2, D2}, 9, {true, false, true, true}},
    };
    core.AutoIdentify = true;
    // Eight learning blocks per tab places each page's blocks after those of the pages before it.
    core.LearnBlocksPerTab = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Project into = device::test::makeProject(keys, 4, 0, kModel);
        // Zero-filled blocks hold no code, so learnable keys taken from memory come out with no
        // protocol.
        const engine::ByteArray memory(c.memoryBlocks * device::kLearnBlockSize, 0);
        ReadImageHost host;
        host.selectModel = [](std::int64_t, bool, bool) { return true; };
        host.countModels = [](std::int64_t) { return 1; };
        ReadImageDecoder decoder(into, core, factory, names, engine, reporter, host);
        ReadImageInput input;
        input.bytes = read;
        input.extKeyAreaPos = keyAreaPos;
        input.blockModes = c.modes;
        input.learnMemory = memory;
        const ReadImageResult result = decoder.decode(input);
        ASSERT_TRUE(result.decoded);
        EXPECT_FALSE(result.refused) << result.refusal;
        for (std::size_t slot = 0; slot < 8; ++slot)
            for (std::size_t k = 0; k < keys.size(); ++k) {
                // Non-learnable keys always come from the image. A learnable key does only when
                // its page's flag says so, and otherwise has LibIndex -1.
                const bool fromImage = !keys[k].learnable || c.learnedFromImage[slot / 2];
                const std::int32_t want = fromImage ? four.SlotKeys[slot][k].LibIndex : -1;
                EXPECT_EQ(into.SlotKeys[slot][k].LibIndex, want) << "slot " << slot << " key " << k;
                // Parameters are compared only for keys that should carry a protocol.
                if (want >= 0) EXPECT_EQ(into.SlotKeys[slot][k].Params, four.SlotKeys[slot][k].Params);
            }
    }
}

} // namespace

namespace {

// A project of the fixture's model rebuilt after `change`, and the bytes a Read of it hands over.
engine::ByteArray rebuiltRead(const core::Project& project, const engine::ProtocolList& library,
                              std::int32_t& keyAreaAt) {
    device::test::ReportedMessages messages;
    const std::optional<engine::ByteArray> image = device::test::buildImage(project, library, messages);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and work
    // only in functions returning void.
    EXPECT_TRUE(image);
    engine::ByteArray read;
    // On a failed build an empty image is passed on instead of reading an empty optional, and
    // readBytesOf's result is still checked.
    EXPECT_TRUE(readBytesOf(image.value_or(engine::ByteArray{}), read, keyAreaAt));
    return read;
}

// Names leave as GB18030 and come back as the same text.
TEST_F(ReadImageDecoding, NamesOutsideAsciiComeBackAsWritten) {
    original.Brand[0] = "三星";
    original.Model[0] = "长虹 LED";
    original.Brand[2] = "Sony";
    const engine::ByteArray read = rebuiltRead(original, engine.ProtocolLib, keyAreaAt);
    // Slot 0's brand and model, each ended by a carriage return, are expected in GB18030 at the
    // start of the text in the read bytes. "Sony" is checked only after decoding.
    const std::string gb = base::utf8ToGb("三星\r长虹 LED\r");
    const std::size_t textAt = kConfigImageBlock;
    ASSERT_GE(read.size(), textAt + gb.size());
    EXPECT_EQ(
        std::string(read.begin() + textAt, read.begin() + static_cast<std::ptrdiff_t>(textAt + gb.size())),
        gb);

    core.AutoIdentify = true;
    const ReadImageResult result = decode(empty, read);
    ASSERT_TRUE(result.decoded);
    EXPECT_FALSE(result.refused) << result.refusal;
    EXPECT_EQ(empty.Brand[0], "三星");
    EXPECT_EQ(empty.Model[0], "长虹 LED");
    EXPECT_EQ(empty.Brand[2], "Sony");
}

// A factory set read back keeps its own number, not its place among the database's sets.
TEST_F(ReadImageDecoding, AFactorySetKeepsItsNumber) {
    // The database lists the sets 100, 200, 300. Slot 0's set 300 sits at place 2 of that list,
    // and the decoded id must be 300, not 2.
    factory.CodeNumbers = {100, 200, 300};
    original.SlotState[0] = core::kSlotFactoryOrEmpty;
    original.CodeSetId[0] = 300;
    // Slot 1 holds no keys yet is marked as factory set 200, so the set number alone must survive
    // the round trip.
    original.SlotState[1] = core::kSlotFactoryOrEmpty;
    original.CodeSetId[1] = 200;
    const engine::ByteArray read = rebuiltRead(original, engine.ProtocolLib, keyAreaAt);
    core.AutoIdentify = true;
    const ReadImageResult result = decode(empty, read);
    ASSERT_TRUE(result.decoded);
    EXPECT_FALSE(result.refused) << result.refusal;
    EXPECT_EQ(empty.CodeSetId[0], 300);
    EXPECT_EQ(empty.SlotState[0], core::kSlotFactoryOrEmpty);
    // The code-number box shows the set as a person types it, and typing that finds the set again.
    EXPECT_EQ(empty.CodeSetId[1], 200);
    // The displayed code number is formatted with -1 as the second argument. Parsing it back
    // yields 200 again.
    EXPECT_EQ(empty.CodeNumber[1], core::FormatCodeNumber(200, -1));
    EXPECT_EQ(core::CodeNumberOfDisplay(empty.CodeNumber[1]), 200);
}

} // namespace

namespace {

// A one-tab model whose last two keys are learnable special keys (key ids 57 and 58): its learning
// slot is a key list of its own. A code learned as a protocol and one learned as a raw wave come
// back on the keys they were learned on.
TEST_F(ReadImageDecoding, LearnedSpecialKeysComeBackOnTheirKeys) {
    std::vector<device::test::ModelKey> keys = device::test::numberedKeys(8);
    keys.push_back({57, true, core::kKeyKindSpecial});
    keys.push_back({58, true, core::kKeyKindSpecial});
    // One tab gives slot 0 for the plain keys and slot 1 for the learnable ones. The two special
    // keys make it report a learnable special key.
    core::Project special = device::test::makeProject(keys, 1, 0, kModel);
    ASSERT_EQ(special.HasLearnableSpecialKey, 1);
    const std::int32_t nec = engine::FindProtocolIn(engine.ProtocolLib, "PID0051");
    device::test::setKey(special, 0, 0, engine.ProtocolLib, nec, {0x20, 0xDF, 0x10});
    // Key 8 of the learning slot is key id 57. It gets a protocol code, and key id 58 gets the raw
    // wave below.
    device::test::setKey(special, 1, 8, engine.ProtocolLib, nec, {0x10, 0xEF, 0x2A});
    // A raw wave (0.1 us): header, 12 data bits, stop mark and gap.
    engine::RawWave wave{38000, {24000, -6000}};
    for (int bit = 0; bit < 12; ++bit) {
        wave.durations01us.push_back(6000);
        // Bits are taken low bit first. 0x9A5 has bit 0 set, giving a -18000 gap, and bit 1 clear,
        // giving -6000. The whole wave is 2 + 24 + 2 = 28 durations.
        wave.durations01us.push_back((0x9A5 >> bit) & 1 ? -18000 : -6000);
    }
    wave.durations01us.push_back(6000);
    wave.durations01us.push_back(-250000);
    // Wave entries follow key places, so the list is sized to the slot's keys before key 9's wave
    // is stored.
    special.SlotWaves[1].resize(special.SlotKeys[1].size());
    special.SlotWaves[1][9] = wave;
    std::fill(std::begin(special.SlotState), std::end(special.SlotState), core::kSlotFromFile);
    std::int32_t keyAreaPos = 0;
    const engine::ByteArray read = rebuiltRead(special, engine.ProtocolLib, keyAreaPos);

    core::Project into = device::test::makeProject(keys, 1, 0, kModel);
    ReadImageHost host;
    host.selectModel = [](std::int64_t, bool, bool) { return true; };
    host.countModels = [](std::int64_t) { return 1; };
    ReadImageDecoder decoder(into, core, factory, names, engine, reporter, host);
    ReadImageInput input;
    input.bytes = read;
    input.extKeyAreaPos = keyAreaPos;
    const ReadImageResult result = decoder.decode(input);
    ASSERT_TRUE(result.decoded);
    EXPECT_FALSE(result.refused) << result.refusal;
    EXPECT_EQ(into.SlotKeys[0][0].Params, special.SlotKeys[0][0].Params);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(into.SlotKeys[1][k].LibIndex, -1) << k;
    EXPECT_EQ(into.SlotKeys[1][8].LibIndex, nec);
    EXPECT_EQ(into.SlotKeys[1][8].Params, special.SlotKeys[1][8].Params);
    // Key 9 carries a wave, not a library protocol, so its LibIndex stays -1 and its code is
    // checked in SlotWaves.
    EXPECT_EQ(into.SlotKeys[1][9].LibIndex, -1);
    ASSERT_EQ(into.SlotWaves[1].size(), into.SlotKeys[1].size());
    const engine::RawWave& back = into.SlotWaves[1][9];
    // The carrier may come back within 500 Hz of 38000.
    EXPECT_NEAR(back.carrierHz, 38000, 500);
    ASSERT_EQ(back.durations01us.size(), wave.durations01us.size())
        << ::testing::PrintToString(back.durations01us);
    // Each duration may differ by 2 percent plus 70 units (7 us). That allows 550 for the 24000
    // header mark and 5070 for the final -250000 gap.
    for (std::size_t i = 0; i < wave.durations01us.size(); ++i)
        EXPECT_NEAR(back.durations01us[i], wave.durations01us[i], 0.02 * std::abs(wave.durations01us[i]) + 70)
            << i;
}

} // namespace
