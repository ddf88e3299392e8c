// The shipped protocols that other parts of the program name by id: their parameter layouts and
// the waveforms they send.

#include "PublishedWave.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"
#include "mkdata/MkdataCommands.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;
using engine::Int32List;
using ir::testsupport::TempFolder;
using test::PublishedWave;

class SpecialProtocolsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A folder of its own: ctest runs every case of this suite as a process of its own at once.
        folder_ = new TempFolder;
        dir_ = new fs::path(folder_->path());
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(
            RunProtocolsCommand(fs::path(IR_SOURCE_DIR) / "data-src" / "protocols", *dir_, out, err, false),
            kExitOk)
            << err.str();
        library_ = new engine::ProtocolList;
        ASSERT_EQ(engine::LoadProtocolLibrary(*dir_ / "sys02.lib", *library_), engine::LibraryLoadResult::Ok);
    }
    static void TearDownTestSuite() {
        delete library_;
        delete dir_;
        delete folder_;
    }

    static engine::ProtocolFormat* format(const char* id) {
        const std::int32_t index = engine::FindProtocolIn(*library_, id);
        return index < 0 ? nullptr : library_->at(static_cast<std::size_t>(index)).format.get();
    }

    static Int32List encode(engine::ProtocolFormat& f, const Int32List& values, std::int32_t toggle = 0) {
        engine::FormatDecoder encoder;
        return engine::EncodeFormatWave(encoder, toggle, f, values);
    }

    static TempFolder* folder_;
    static fs::path* dir_;
    static engine::ProtocolList* library_;
};
TempFolder* SpecialProtocolsTest::folder_ = nullptr;
fs::path* SpecialProtocolsTest::dir_ = nullptr;
engine::ProtocolList* SpecialProtocolsTest::library_ = nullptr;

TEST_F(SpecialProtocolsTest, ParameterLayoutsAreWhatTheirCallersFill) {
    const struct {
        const char* id;
        std::vector<int> digits; // of the user parameters without toggles, in order
        std::int32_t base;
    } cases[] = {
        {"PID0045", {2, 5, 6}, 2},                                  // Pronto 5000: (2, system, command)
        {"PID0047", {2, 5, 6, 6}, 2},                               // Pronto 5001: (2, system, command, data)
        {"PID0051", {8, 8, 8}, 2},                                  // test fills: slot, slot div 2, key + 1
        {"PID0060", {8, 8, 8, 8}, 2}, {"PID0119", {7, 5}, 2},       // the fixed template's 7 and 5 bits
        {"PID0176", {1, 3, 8, 8}, 2},                               // Pronto 6000: (1, 0, system, command)
        {"PID0292", {8, 8}, 2},       {"PID0295", {8, 8, 8, 8}, 2}, // Pronto 900A: four bytes
        {"PID0338", {14}, 2}, // read back as byte 1 + 256 x (byte 2 mod 64)
        {"PID6667", {4, 4, 4}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        engine::ProtocolFormat* f = format(c.id);
        ASSERT_NE(f, nullptr);
        std::vector<int> digits;
        for (const engine::UserParameter& p : engine::GetTrueParams(*f, false))
            digits.push_back(p.digitCount);
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(engine::GetDigitBase(*f), c.base);
    }
}

// Keys of PID0292 and PID0338 are read back from their stored bytes, not from a waveform: every
// data field must be a plain user parameter sent least significant bit first, or the bytes would
// not be the parameters.
TEST_F(SpecialProtocolsTest, ProtocolsReadBackFromKeyBytesHoldOnlyPlainBinaryFields) {
    for (const char* id : {"PID0292", "PID0338"}) {
        SCOPED_TRACE(id);
        engine::ProtocolFormat* f = format(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(engine::GetDigitOrder(*f), 1);
        EXPECT_EQ(engine::GetDigitBase(*f), 2);
        for (std::size_t i = 0; i < f->root().childCount(); ++i) {
            const engine::FormatNode& frame = *f->root().GetChild(i);
            EXPECT_EQ(frame.frameData().sameAsId, -1);
            EXPECT_EQ(frame.frameData().invertedCopyId, -1);
            for (std::size_t j = 0; j < frame.childCount(); ++j) {
                const engine::FieldRecord& field = frame.GetChild(j)->fieldData();
                if (field.dataFlag == 0) continue;
                SCOPED_TRACE(field.name);
                EXPECT_EQ(field.type, engine::kFieldTypeData);
                EXPECT_TRUE(field.isUserParam());
                EXPECT_EQ(field.copyOfId, -1);
                EXPECT_EQ(field.invertedCopyId, -1);
                EXPECT_LE(engine::FieldDigitCount(field), id == std::string("PID0292") ? 8 : 14);
            }
        }
    }
}

TEST_F(SpecialProtocolsTest, ChipCodeOfPid6667HasFourSymbolsOfAMarkAndASpace) {
    engine::ProtocolFormat* f = format("PID6667");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(engine::SymbolCount(*f), 4);
    EXPECT_GT(f->root().protocol().carrierHz, 0);
    for (const Int32List& symbol : f->symbols) {
        ASSERT_EQ(symbol.size(), 2u);
        EXPECT_GT(symbol[0], 0);
        EXPECT_LT(symbol[1], 0);
    }
}

TEST_F(SpecialProtocolsTest, SendThePublishedWaveforms) {
    const std::vector<Int32List> biphase889{{889, -889}, {-889, 889}};
    const std::vector<Int32List> rc6{{-444, 444}, {444, -444}};
    const std::vector<Int32List> nec{{564, -564}, {564, -1692}};

    // RC5 (1,~F:1:6,T:1,D:5,F:6,^114m), D=5 F=35 T=0: (2, 5, 35).
    PublishedWave rc5(biphase889);
    rc5.durations({889}).digits(1, 1, false).digits(0, 1, false).digits(5, 5, false).digits(35, 6, false);
    rc5.extent(114000);
    // RC5 with command 64 + 9 and the toggle set: field bit 0, T 1, so the first parameter is 1.
    PublishedWave rc5Extended(biphase889);
    rc5Extended.durations({889}).digits(0, 1, false).digits(1, 1, false).digits(31, 5, false);
    rc5Extended.digits(9, 6, false).extent(114000);
    // RC5x (1,~S:1:6,T:1,D:5,-4,S:6,F:6,^114m), D=5 S=35 F=9: (2, 5, 35, 9).
    PublishedWave rc5x(biphase889);
    rc5x.durations({889}).digits(1, 1, false).digits(0, 1, false).digits(5, 5, false).durations({-3556});
    rc5x.digits(35, 6, false).digits(9, 6, false).extent(114000);
    // RC6 (6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m), D=0x12 F=0xE4: (1, 0, 0x12, 0xE4).
    PublishedWave rc6t0(rc6);
    rc6t0.durations({2664, -888}).digits(1, 1, false).digits(0, 3, false).durations({-888, 888});
    rc6t0.digits(0x12, 8, false).digits(0xE4, 8, false).extent(107000);
    PublishedWave rc6t1(rc6);
    rc6t1.durations({2664, -888}).digits(1, 1, false).digits(0, 3, false).durations({888, -888});
    rc6t1.digits(0x12, 8, false).digits(0xE4, 8, false).extent(107000);
    // RC6-6-32 (6,-2,1:1,6:3,<-2,2|2,-2>(T:1),OEM1:8,OEM2:8,D:8,F:8,^107m).
    PublishedWave rc6m6(rc6);
    rc6m6.durations({2664, -888}).digits(1, 1, false).digits(6, 3, false).durations({-888, 888});
    rc6m6.digits(0x80, 8, false).digits(0x0F, 8, false).digits(0x04, 8, false).digits(0x5C, 8, false);
    rc6m6.extent(107000);
    // NEC1 (16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*), D=4 S=251 F=8; the same wave
    // is the NEC of four free bytes 4, 251, 8, 247.
    PublishedWave nec1(nec);
    nec1.durations({9024, -4512}).digits(4, 8, true).digits(251, 8, true).digits(8, 8, true);
    nec1.digits(0xF7, 8, true).durations({564}).extent(108000).durations({9024, -2256, 564}).extent(108000);
    // Mitsubishi (D:8,F:8,1,-80)*, D=0x23 F=0x45.
    PublishedWave mitsubishi({{300, -900}, {300, -2100}});
    mitsubishi.digits(0x23, 8, true).digits(0x45, 8, true).durations({300, -24000});
    // Sharp{1} (D:5,F:8,1:2,1,-165)*, D=1 F=2: 1 + 32 x 2 + 8192 = 8257.
    PublishedWave sharp({{264, -792}, {264, -1848}});
    sharp.digits(1, 5, true).digits(2, 8, true).digits(1, 2, true).durations({264, -43560});
    // Denon{1} (D:5,F:8,0:2,1,-165)*, D=30 F=200: 30 + 32 x 200 = 6430.
    PublishedWave denon({{264, -792}, {264, -1848}});
    denon.digits(30, 5, true).digits(200, 8, true).digits(0, 2, true).durations({264, -43560});
    // Nokia {36k,1p,msb}<6,-10|6,-16|6,-22|6,-28>(15,-10,D:8,S:8,F:8,6,^100m)*, D=0x1B S=0xE4 F=0x70.
    PublishedWave nokia({{167, -278}, {167, -444}, {167, -611}, {167, -778}});
    nokia.durations({417, -278})
        .digits(0x1B, 4, false, 2)
        .digits(0xE4, 4, false, 2)
        .digits(0x70, 4, false, 2);
    nokia.durations({167}).extent(100000);

    const struct {
        const char* id;
        std::int32_t carrierHz;
        Int32List values;
        std::int32_t toggle;
        Int32List wave;
    } cases[] = {
        {"PID0045", 36000, {2, 5, 35}, 0, rc5.wave()},
        {"PID0045", 36000, {1, 31, 9}, 0, rc5Extended.wave()},
        {"PID0047", 36000, {2, 5, 35, 9}, 0, rc5x.wave()},
        {"PID0176", 36000, {1, 0, 0x12, 0xE4}, 0, rc6t0.wave()},
        {"PID0176", 36000, {1, 0, 0x12, 0xE4}, 1, rc6t1.wave()},
        {"PID0060", 36000, {0x80, 0x0F, 0x04, 0x5C}, 0, rc6m6.wave()},
        {"PID0051", 38400, {4, 251, 8}, 0, nec1.wave()},
        {"PID0295", 38400, {4, 251, 8, 247}, 0, nec1.wave()},
        {"PID0292", 32600, {0x23, 0x45}, 0, mitsubishi.wave()},
        {"PID0338", 38000, {8257}, 0, sharp.wave()},
        {"PID0338", 38000, {6430}, 0, denon.wave()},
        {"PID6667", 36000, {0x1B, 0xE4, 0x70}, 0, nokia.wave()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        engine::ProtocolFormat* f = format(c.id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->root().protocol().carrierHz, c.carrierHz);
        EXPECT_EQ(encode(*f, c.values, c.toggle), c.wave);
    }
}

// The test send of PID0119 uses a fixed key template instead of the format; the format must send
// what that template and the key bytes stand for.
TEST_F(SpecialProtocolsTest, Pid0119SendsWhatItsFixedTemplateSends) {
    // Compiled template bytes 13 on (after the length byte): one byte, then four symbols of a
    // 16-bit mark word and a 24-bit space value, as key code templates store them.
    const std::vector<std::uint8_t> symbolBlock = {0x51, 0xb5, 0xff, 0x3d, 0xf9, 0x00, 0xb5,
                                                   0xff, 0x2c, 0xf2, 0x00, 0xb5, 0xff, 0x02,
                                                   0xdd, 0x00, 0xb5, 0xff, 0x1c, 0xe4, 0x00};
    std::vector<Int32List> symbols;
    for (std::size_t at = 1; at + 5 <= symbolBlock.size(); at += 5) {
        const std::int32_t markWord = symbolBlock[at] | symbolBlock[at + 1] << 8;
        const std::int32_t mark = (0x10000 - markWord + 52) / 3; // w = 3 x d - 52
        const std::int32_t spaceWord = symbolBlock[at + 2] | symbolBlock[at + 3] << 8;
        const std::int32_t a = (0x10000 - spaceWord) + 0x10000 * symbolBlock[at + 4];
        const std::int32_t space = a + 90 >= 1350 ? (a + 90) / 3 : (a + 33) / 3; // a = 3 x |s| - 90 or - 33
        symbols.push_back({mark, -space});
    }
    ASSERT_EQ(symbols, (std::vector<Int32List>{{42, -607}, {42, -1210}, {42, -3016}, {42, -2410}}));

    // The key bytes: each bit as two base-4 digits, most significant bit first ("13" for a 1 and
    // "20" for a 0, swapped for the complements; the first bit of ~p1 "30" for a 1 and "03" for
    // a 0); the device sends the digits of the number least significant first.
    const auto keyDigits = [](std::uint32_t value, int bits, bool inverted, bool firstBitRule) {
        std::string text;
        for (int b = bits - 1; b >= 0; --b) {
            const bool one = ((value >> b) & 1) != 0;
            if (firstBitRule && b == bits - 1)
                text += one ? "30" : "03";
            else
                text += one != inverted ? "13" : "20";
        }
        return std::string(text.rbegin(), text.rend());
    };
    for (const auto& [p0, p1] : {std::pair{0x55u, 0x0Au}, std::pair{0x00u, 0x1Fu}, std::pair{0x7Fu, 0x10u}}) {
        SCOPED_TRACE(p0);
        const std::string sent = "0" + keyDigits(p0, 7, false, false) + keyDigits(p1, 5, false, false) +
                                 keyDigits(p0, 7, true, false) + keyDigits(p1, 5, true, true) + "0";
        Int32List expected;
        for (const char digit : sent)
            for (const std::int32_t d : symbols.at(static_cast<std::size_t>(digit - '0')))
                expected.push_back(d);

        engine::ProtocolFormat* f = format("PID0119");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->root().protocol().carrierHz, 0);
        EXPECT_EQ(encode(*f, {static_cast<std::int32_t>(p0), static_cast<std::int32_t>(p1)}), expected);
    }
}

} // namespace
} // namespace ir::mkdata
