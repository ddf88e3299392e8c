// Every protocol of the shipped system library compiles:
// the chip-codable ones into chip protocol codes, all of them into key code templates, and
// both read back to the encoder's waveform for random parameter values.

#include "DeviceTestFormats.h"
#include "ImageTestProject.h"
#include "device/image/ChipCodeCompiler.h"
#include "device/image/ChipCodeReader.h"
#include "device/image/ChipKindCode.h"
#include "device/image/KeyCodeCompiler.h"
#include "device/image/KeyCodeReader.h"
#include "device/image/Pid0119Keys.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// Symbol codes ChipCodeToWave reads (the low nibble of the kind byte).
bool readableSymbolCode(std::uint8_t kind) {
    const std::uint8_t code = kind & 0x0F;
    return code <= 5 || code == 8 || code == 9 || code == 10;
}

class ShippedLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        shippedLibrary(&error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_FALSE(library.empty());
    }

    std::vector<Int32List> randomKeys(std::size_t index, std::mt19937& random) {
        std::vector<Int32List> keys;
        for (int k = 0; k < 4; ++k)
            keys.push_back(randomValues(*library[index].format, random));
        return keys;
    }

    // A copy of the entry's format to encode the expected waves from.
    ProtocolFormat reference(std::size_t index) {
        ProtocolFormat copy;
        CloneFormat(*library[index].format, copy);
        return copy;
    }

    // Built from the protocol sources, as the data-set builder ships it.
    ProtocolList& library = shippedLibrary();
};

TEST_F(ShippedLibrary, EveryChipCodableProtocolCompilesAndReadsBack) {
    std::mt19937 random(2024);
    std::size_t codable = 0;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const std::string id = library[i].format->root().protocol().protocolId;
        if (!IsChipCodable(*library[i].format)) continue;
        ++codable;
        UsedProtocol used = usedProtocol(library, static_cast<std::int32_t>(i), randomKeys(i, random));
        FormatDecoder decoder;
        ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, 10, 0)) << id;
        ASSERT_EQ(used.chipCode[0], used.chipCode.size()) << id;
        const bool unmodulated = library[i].format->root().protocol().carrierHz == 0;
        if (unmodulated || !readableSymbolCode(used.chipCode[1])) continue;
        ProtocolFormat expected = reference(i);
        const ByteArray code(used.chipCode.begin() + 1, used.chipCode.end());
        for (const UsedProtocolKey& key : used.keys) {
            ByteArray record{0};
            record.insert(record.end(), key.keyBytes.begin(), key.keyBytes.end());
            const Int32List wave = ChipCodeToWave(record, code, library[i].format.get(), 1.0);
            // A tick more where a zero low byte was written as 1, summed over merged durations;
            // a "|" field reads back as its pair mark first, which is either alternative.
            const auto match = [&](std::uint8_t toggle) {
                return wavesMatch(encodeOnce(expected, key.params, toggle), merged(wave), 8);
            };
            const ::testing::AssertionResult first = match(0);
            EXPECT_TRUE(first || match(1)) << id << ": " << first.message();
        }
    }
    EXPECT_GT(codable, 0u);
}

TEST_F(ShippedLibrary, EveryProtocolCompilesIntoAKeyCodeTemplate) {
    std::mt19937 random(99);
    for (std::size_t i = 0; i < library.size(); ++i) {
        const std::string id = library[i].format->root().protocol().protocolId;
        EntryKeys keys;
        for (const Int32List& values : randomKeys(i, random)) {
            EntryKey key;
            key.protocolIndex = static_cast<std::int32_t>(i);
            key.params = values;
            keys.push_back(key);
        }
        CompiledEntry data;
        FormatDecoder decoder;
        ASSERT_TRUE(CompileClientCode(library, decoder, static_cast<std::int32_t>(i), data, keys)) << id;
        ASSERT_FALSE(data.templ.empty()) << id;
        ASSERT_EQ(data.templ[0] + 1u, data.templ.size()) << id;
        ASSERT_EQ(data.keyData.size() % keys.size(), 0u) << id;
        if (id == kPid0119) continue;
        const std::size_t keyLength = data.keyData.size() / keys.size();
        const std::span<const std::uint8_t> compiled(data.templ.data() + 1, data.templ.size() - 1);
        ProtocolFormat expected = reference(i);
        const std::int32_t carrierHz = expected.root().protocol().carrierHz;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const KeyCodeWave back = KeyCodeToWave(
                std::span<const std::uint8_t>(data.keyData.data() + k * keyLength, keyLength), compiled);
            EXPECT_NEAR(back.carrierHz, carrierHz, carrierHz / 30) << id;
            // Spaces between 450 and 468 us read back 19 us short; an open length after a lead
            // mark reads back 30 or 90 us long.
            EXPECT_TRUE(wavesMatch(encodeOnce(expected, keys[k].params), merged(back.waveUs), 19, 5000, 90))
                << id;
        }
    }
}

} // namespace
} // namespace ir::device::test
