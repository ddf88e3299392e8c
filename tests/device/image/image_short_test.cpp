// The short image of device-type-1 remotes read back: keys compiled like the test send, laid out
// by hand in pages, templates and records, come back with their protocols and values; the
// carrier of a 38 kHz key reads back as 38 kHz; macro pages give the macro delays.

#include "DeviceTestFormats.h"
#include "ImageTestProject.h"
#include "device/image/KeyCodeCompiler.h"
#include "device/image/KeyCodeReader.h"
#include "device/image/ShortImageDecoder.h"
#include "engine/FormatDecoder.h"

#include <gtest/gtest.h>
#include <map>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// A key's record: template 0 with no bytes is the default, written for every key id a page leaves
// out.
struct ShortRecord {
    std::uint8_t templateNumber = 0;
    ByteArray keyBytes;
};
using ShortPage = std::map<std::uint8_t, ShortRecord>; // by key id

// Little-endian: 0x0123 writes 0x23 at `at` and 0x01 after it; bits above 16 are dropped, and out
// must already hold both bytes.
void putWord(ByteArray& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Page table, template table, templates, then per page its key table (ids 1..maxKeyId) and a
// record for every key id (template 0 where the page has none).
ByteArray shortImage(const std::vector<ByteArray>& templates, const std::vector<ShortPage>& pages,
                     std::uint8_t maxKeyId) {
    // Byte 0 is the page count, then a word per page, then the template count, then a word per
    // template; one page and two templates give 2 + 2 + 4 = 8 bytes, with the template count at
    // byte 3.
    ByteArray out(2 + 2 * pages.size() + 2 * templates.size(), 0);
    out[0] = static_cast<std::uint8_t>(pages.size());
    out[2 * pages.size() + 1] = static_cast<std::uint8_t>(templates.size());
    for (std::size_t j = 0; j < templates.size(); ++j) {
        // A template's offset points at its length byte, which comes right before its bytes.
        putWord(out, 2 * pages.size() + 2 + 2 * j, out.size());
        out.push_back(static_cast<std::uint8_t>(templates[j].size()));
        out.insert(out.end(), templates[j].begin(), templates[j].end());
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::size_t table = out.size();
        putWord(out, 1 + 2 * i, table);
        // The key table has 2 * maxKeyId + 1 bytes; key id n's offset word is at table + 2n - 1,
        // so id 1 uses table + 1 and the byte at table stays 0.
        out.resize(table + 2 * maxKeyId + 1, 0);
        for (std::uint8_t keyId = 1; keyId <= maxKeyId; ++keyId) {
            const auto found = pages[i].find(keyId);
            const ShortRecord record = found != pages[i].end() ? found->second : ShortRecord{};
            putWord(out, table + 2 * keyId - 1, out.size());
            // Record layout: template number, byte count, key bytes.
            out.push_back(record.templateNumber);
            out.push_back(static_cast<std::uint8_t>(record.keyBytes.size()));
            out.insert(out.end(), record.keyBytes.begin(), record.keyBytes.end());
        }
    }
    return out;
}

class ShortImageDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        library_ = &shippedLibrary(&error);
        ASSERT_FALSE(library_->empty()) << error;
    }

    // The compiled template (without its length byte) and the key bytes of each key.
    std::pair<ByteArray, std::vector<ByteArray>> compile(const char* id,
                                                         const std::vector<Int32List>& values) {
        EntryKeys keys;
        for (const Int32List& v : values)
            keys.push_back({FindProtocolIn(*library_, id), 0, 0, v});
        CompiledEntry data;
        FormatDecoder decoder;
        EXPECT_TRUE(CompileClientCode(*library_, decoder, keys.front().protocolIndex, data, keys)) << id;
        EXPECT_FALSE(data.templ.empty()) << id;
        std::vector<ByteArray> keyBytes;
        // The key data is split into equal parts, one per value set, which holds when each key
        // compiles to the same length.
        const std::size_t each = data.keyData.size() / values.size();
        for (std::size_t k = 0; k < values.size(); ++k)
            keyBytes.emplace_back(data.keyData.begin() + static_cast<std::ptrdiff_t>(k * each),
                                  data.keyData.begin() + static_cast<std::ptrdiff_t>((k + 1) * each));
        // The first template byte, its length, is dropped; shortImage writes its own length byte.
        return {ByteArray(data.templ.begin() + 1, data.templ.end()), keyBytes};
    }

    ProtocolList* library_ = nullptr;
};

TEST_F(ShortImageDecode, KeysComeBackFromTheirTemplates) {
    // Structured bindings take the template and the key bytes; Sharp becomes template 1 and NEC
    // template 2, in the order passed to shortImage.
    const auto [sharp, sharpKeys] = compile("PID0338", {{0x1234}, {0x0ABC}});
    const auto [nec, necKeys] = compile("PID0051", {{0x12, 0x34, 0x56}});
    core::Project info = makeProject(numberedKeys(5), 1);
    const ShortPage page = {{1, {1, sharpKeys[0]}},
                            {2, {2, necKeys[0]}},
                            {3, {1, sharpKeys[1]}},
                            {4, {0, sharpKeys[0]}},  // template 0: no code
                            {5, {3, sharpKeys[0]}}}; // no template 3
    ByteArray header(kShortHeaderSize, 0);
    header[kShortHeaderKeyCounts] = 5;
    // Presetting LibIndex to 7 means -1 on keys 4 and 5 shows the decoder cleared them.
    for (core::SlotKey& key : info.SlotKeys[0])
        key.LibIndex = 7;
    FormatDecoder decoder;
    // The protocol numbers 338 and 51 pair with templates 1 and 2 in order.
    EXPECT_TRUE(DecodeChipData(std::vector<std::uint16_t>{338, 51}, shortImage({sharp, nec}, {page}, 5),
                               header, info, *library_, decoder));
    const auto& keys = info.SlotKeys[0];
    EXPECT_EQ(keys[0].ProtocolId, "PID0338");
    EXPECT_EQ(keys[0].Params[0], 0x1234);
    EXPECT_EQ(keys[1].ProtocolId, "PID0051");
    EXPECT_EQ(std::vector<std::int32_t>(keys[1].Params.begin(), keys[1].Params.begin() + 3),
              std::vector<std::int32_t>({0x12, 0x34, 0x56}));
    EXPECT_EQ(keys[2].Params[0], 0x0ABC);
    EXPECT_EQ(keys[3].LibIndex, -1);
    EXPECT_EQ(keys[4].LibIndex, -1);
    EXPECT_EQ(info.CodeNumber[0], "null");
    // The decode leaves the decoder on the short-image space tolerance.
    EXPECT_EQ(decoder.SpaceTolerance(), kShortSpaceTolerance);
}

TEST_F(ShortImageDecode, A38KilohertzKeyReadsBackAt38Kilohertz) {
    const auto [sharp, keys] = compile("PID0338", {{0x1234}});
    // Carrier period 26 us: byte 2 is 8 - 26 = 0xEE.
    EXPECT_EQ(sharp[2], 0xEE);
    // Reading back must land within 500 Hz of 38 kHz.
    EXPECT_NEAR(KeyCodeToWave(keys[0], sharp).carrierHz, 38000, 500);
}

TEST_F(ShortImageDecode, MacroPagesGiveTheMacroDelays) {
    // The -2 on keys 20 and 21 is what gives the project macro keys, as asserted below.
    core::Project info = makeProject({{20, false, -2}, {21, false, -2}, {5, false}}, 1);
    ASSERT_EQ(info.HasMacroKeys, 1);
    info.SplitModel = 1;
    const auto [sharp, keys] = compile("PID0338", {{0x1234}});
    // Pages 0 and 1 are the slots; page 2 is slot 0's second half: key 20 waits 4 x 50 ms.
    const std::vector<ShortPage> pages = {{{5, {1, keys[0]}}}, {}, {{20, {4, {}}}}};
    ByteArray header(kShortHeaderSize, 0);
    // One key count per slot, two bytes apart: slot 0 and slot 1 each hold one key.
    header[kShortHeaderKeyCounts] = 1;
    header[kShortHeaderKeyCounts + 2] = 1;
    FormatDecoder decoder;
    EXPECT_TRUE(DecodeChipData(std::vector<std::uint16_t>{338}, shortImage({sharp}, pages, 21), header, info,
                               *library_, decoder));
    // Key 20's record has template number 4 and no bytes, read as 4 x 50 ms; key 21 has the
    // default record and gets no delay.
    EXPECT_EQ(info.SlotKeys[0][0].MacroDelay, 200);
    EXPECT_EQ(info.SlotKeys[0][1].MacroDelay, 0);
    EXPECT_EQ(info.SlotKeys[0][2].ProtocolId, "PID0338");
}

TEST_F(ShortImageDecode, DamagedShortImagesAreReadWithinTheirBytes) {
    const auto [sharp, keys] = compile("PID0338", {{0x1234}, {0x0ABC}});
    core::Project info = makeProject(numberedKeys(3), 1);
    const ByteArray image = shortImage({sharp}, {{{1, {1, keys[0]}}, {3, {1, keys[1]}}}}, 3);
    ByteArray header(kShortHeaderSize, 0);
    header[kShortHeaderKeyCounts] = 2;
    FormatDecoder decoder;
    // Every byte is set in turn to 0x00, 0xFF and 0x7F, and the image is then also cut to its
    // first i bytes (empty when i is 0); results are ignored, as each call only has to finish.
    for (std::size_t i = 0; i < image.size(); ++i) {
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
            ByteArray damaged = image;
            damaged[i] = value;
            // The same copy takes both calls, so the truncated image decodes over what the damaged
            // one left.
            core::Project copy = info;
            DecodeChipData(std::vector<std::uint16_t>{338}, damaged, header, copy, *library_, decoder);
            damaged.resize(i);
            DecodeChipData(std::vector<std::uint16_t>{338}, damaged, header, copy, *library_, decoder);
        }
    }
    // A 10-byte header of ones instead of kShortHeaderSize zeros.
    DecodeChipData(std::vector<std::uint16_t>{338}, image, ByteArray(10, 1), info, *library_, decoder);
}

} // namespace
} // namespace ir::device::test
