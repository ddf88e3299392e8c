// Pronto hex codes: predefined codes map to fixed protocols, learned codes become waves that are
// recognised against the library. The learned codes here are written word by word.

#include "DecoderFormats.h"
#include "TestLibrary.h"
#include "engine/FormatDecoder.h"
#include "engine/ProntoImport.h"
#include "engine/internal/FormatCodec.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace ir::engine {
namespace {

using namespace test;

// NEC entries in these tests use the pulse-distance format.
void buildNec(ProtocolFormat& format) {
    buildPulseDistance(format);
}

// The indices are 0 to 3 in the order added, and each entry's last argument is its carrier in Hz.
// The predefined cases expect 0x5000 at index 1, 0x5001 at index 2 and 0x900A at index 3.
ProtocolList predefinedLibrary() {
    ProtocolList library;
    addEntry(library, buildPulseWidth, "PID0003", 40000);
    addEntry(library, buildBiphase, "PID0045", 36000);
    addEntry(library, buildBiphase, "PID0047", 36000);
    addEntry(library, buildNec, "PID0295", 38000);
    return library;
}

// One parsing case: the text, whether import should succeed, the expected library index and the
// eight expected values.
struct PredefinedCase {
    const char* text;
    bool ok;
    std::int32_t libIndex;
    Int64List values;
};

class ProntoPredefined : public ::testing::TestWithParam<PredefinedCase> {};

TEST_P(ProntoPredefined, MapsToTheFixedProtocol) {
    const PredefinedCase& c = GetParam();
    ProtocolList library = predefinedLibrary();
    FormatDecoder decoder;
    const std::optional<ProtocolCode> code = ImportProntoCode(library, decoder, c.text);
    EXPECT_EQ(code.has_value(), c.ok) << c.text;
    // The index and the values are checked only where import is expected to succeed.
    if (c.ok && code) {
        EXPECT_EQ(code->libIndex, c.libIndex);
        EXPECT_EQ(code->values, c.values);
    }
}

// For 0x5000 only the low byte of each data word counts, so "1205 AB35" gives 0x05 and 0x35, and
// the leading 2 comes from the code. 0x900A splits "04FB 08F7" into four bytes. A word count that
// does not match, a non-hex digit, a five-digit word or an unknown code type is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProntoPredefined,
    ::testing::Values(
        PredefinedCase{"5000 0073 0000 0001 0005 0035", true, 1, {2, 0x05, 0x35, 0, 0, 0, 0, 0}},
        PredefinedCase{"  5000  0073 0000 0001 1205 AB35  ", true, 1, {2, 0x05, 0x35, 0, 0, 0, 0, 0}},
        PredefinedCase{"5001 0073 0000 0002 0005 0035 0012 0000", true, 2, {2, 0x05, 0x35, 0x12, 0, 0, 0, 0}},
        PredefinedCase{"900A 006D 0000 0001 04FB 08F7", true, 3, {0x04, 0xFB, 0x08, 0xF7, 0, 0, 0, 0}},
        // Lower case, and short words padded on the left.
        PredefinedCase{"900a 6d 0 1 4FB f7", true, 3, {0x04, 0xFB, 0x00, 0xF7, 0, 0, 0, 0}},
        PredefinedCase{"900A 006D 0000 0001 04FB 08F7 0000", false, 0, {}},
        PredefinedCase{"900A 006D 0000 0001 04FB", false, 0, {}},
        PredefinedCase{"5001 0073 0000 0002 0005 0035 0012", false, 0, {}},
        PredefinedCase{"900A 006D 0000 0001 04FB 08G7", false, 0, {}},
        PredefinedCase{"900A 006D 0000 0001 04FB 108F7", false, 0, {}},
        // RC6 is not in this library.
        PredefinedCase{"6000 0073 0000 0002 0001 00FF", false, 0, {}},
        PredefinedCase{"7000 0073 0000 0001 0005 0035", false, 0, {}},
        PredefinedCase{"50 0 0073 0000 0001 0005 0035", false, 0, {}}, PredefinedCase{"", false, 0, {}},
        PredefinedCase{"   ", false, 0, {}}));

// The same RC6 text that fails against the predefined library is accepted once a PID0176 entry
// exists. The data bytes 0x01 and 0xFF follow the leading 1 and 0.
TEST(ProntoImport, Rc6MapsToItsProtocol) {
    ProtocolList library;
    addEntry(library, buildBiphase, "PID0176", 36000);
    FormatDecoder decoder;
    const std::optional<ProtocolCode> code =
        ImportProntoCode(library, decoder, "6000 0073 0000 0002 0001 00FF");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->libIndex, 0);
    EXPECT_EQ(code->values, (Int64List{1, 0, 0x01, 0xFF, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Learned codes

std::vector<std::uint8_t> bytesOf(const std::vector<std::uint16_t>& words) {
    // Each word is split big-endian, so 0x006D becomes 0x00 then 0x6D.
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return bytes;
}

TEST(ProntoToWave, ConvertsPeriodsToMicroseconds) {
    // 0x6D: period 26.295814 us. 16, 32, 48 and 64 periods are 420.7, 841.5, 1262.2, 1682.9 us.
    const std::vector<std::uint8_t> bytes = {0x00, 0x00, 0x00, 0x6D, 0x00, 0x01, 0x00, 0x01,
                                             0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40};
    std::optional<ProntoWave> wave = ProntoToWave(bytes);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->waveUs, (Int32List{421, -841, 1262, -1683}));
    // 1 / 26.295814 us gives about 38029 Hz.
    EXPECT_EQ(wave->carrierHz, 38029);
    // One once pair and one repeat pair give onceEnd 2*1+1 = 3 and repeatEnd 2*(1+1) = 4. The
    // unmodulated case below has two once pairs and no repeat pairs, which gives 5 and 0.
    EXPECT_EQ(wave->onceEnd, 3);
    EXPECT_EQ(wave->repeatEnd, 4);

    // Unmodulated; bytes past the pairs are not read.
    std::vector<std::uint8_t> unmodulated = {0x01, 0x00, 0x00, 0x6D, 0x00, 0x02, 0x00, 0x00, 0x00,
                                             0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0xFF, 0xFF};
    wave = ProntoToWave(unmodulated);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->waveUs, (Int32List{421, -841, 1262, -1683}));
    // The first word 0x0100 gives a carrier of 0 and no modulation.
    EXPECT_EQ(wave->carrierHz, 0);
    EXPECT_EQ(wave->onceEnd, 5);
    EXPECT_EQ(wave->repeatEnd, 0);
}

TEST(ProntoToWave, RefusesCodesThatDoNotFit) {
    const std::vector<std::vector<std::uint16_t>> refused = {
        {0x0000, 0x006D, 0x0000, 0x0000, 0x0010, 0x0020},                 // no pairs
        {0x0000, 0x0000, 0x0001, 0x0000, 0x0010, 0x0020},                 // frequency code 0
        {0x5000, 0x006D, 0x0001, 0x0000, 0x0010, 0x0020},                 // not a learned code
        {0x0000, 0x006D, 0x0001, 0x0000, 0x0010},                         // fewer than 12 bytes
        {0x0000, 0x006D, 0x0002, 0x0000, 0x0010, 0x0020, 0x0030},         // a word short
        {0x0000, 0x006D, 0x0001, 0x0001, 0x0010, 0x0020, 0x0030},         // repeat pair missing
        {0x0000, 0x006D, 0xFFFF, 0xFFFF, 0x0010, 0x0020, 0x0030, 0x0040}, // counts far beyond the data
    };
    for (const auto& words : refused) {
        // The message shows the first and third words, the format word and the once-pair count, so
        // a failing case can be picked out.
        EXPECT_FALSE(ProntoToWave(bytesOf(words))) << words[0] << " " << words[2];
    }
}

TEST(BuildProntoWave, OncePartThenOneRepeatWithoutTheFinalSpace) {
    // The ends use the form that ProntoToWave returns, so (5, 6) means two once pairs and one
    // repeat pair. Each duration comes out ten times larger.
    const Int32List wave = {100, -200, 300, -400, 500, -600};
    // two once pairs, one repeat pair
    EXPECT_EQ(BuildProntoWave(wave, 5, 6), (Int32List{1000, -2000, 3000, -4000, 5000}));
    // the repeat pair is not sent
    EXPECT_EQ(BuildProntoWave(wave, 5, 0), (Int32List{1000, -2000, 3000}));
    // repeat pairs only
    EXPECT_EQ(BuildProntoWave(wave, 1, 6), (Int32List{1000, -2000, 3000, -4000, 5000}));
    // A mark of 1e9 times ten does not fit in int32. The test expects it as 2147483646.
    EXPECT_EQ(BuildProntoWave({1000000000, -1000000000}, 3, 0), (Int32List{2147483646}));
}

// An NEC-like code at 38 kHz (frequency code 0x6D, period 26.296 us) in periods: 9000 us = 0x156,
// 4500 = 0xAB, 560 = 0x15, 1690 = 0x40, 2250 = 0x56, least significant bit first. Once: leader,
// address, command, inverted command, stop mark and gap; repeat: the repeat frame.
std::string necPronto(std::uint8_t address, std::uint8_t command, const char* formatWord = "0000",
                      std::uint16_t scalePercent = 100) {
    // The leader is 0x156 mark and 0xAB space. Each byte adds 16 words, so once holds 2+48+2 = 52
    // words, written as 0x001A pairs, and repeat holds 2 pairs.
    std::vector<std::uint16_t> once = {0x156, 0xAB};
    const auto bits = [&](std::uint32_t value) {
        for (int i = 0; i < 8; ++i) {
            once.push_back(0x15);
            // The space is long (0x40) for a 1 bit and short (0x15) for a 0 bit.
            once.push_back((value >> i) & 1 ? 0x40 : 0x15);
        }
    };
    bits(address);
    bits(command);
    // The third byte is the inverted command, so 0x1C gives 0xE3.
    bits(~command & 0xFFu);
    once.push_back(0x15);
    once.push_back(0x5E0);
    std::vector<std::uint16_t> repeat = {0x156, 0x56, 0x15, 0xE00};
    std::string text = std::string(formatWord) + " 006D";
    char word[8];
    // " %04X" with a value of at most four hex digits takes six bytes with its terminator, which
    // fits in word[8].
    std::snprintf(word, sizeof word, " %04X", static_cast<unsigned>(once.size() / 2));
    text += word;
    std::snprintf(word, sizeof word, " %04X", static_cast<unsigned>(repeat.size() / 2));
    text += word;
    for (const auto* part : {&once, &repeat})
        for (const std::uint16_t w : *part) {
            // Integer scaling rounds down. At 119 %, 0x15 = 21 gives 2499 / 100 = 24.
            std::snprintf(word, sizeof word, " %04X", static_cast<unsigned>(w * scalePercent / 100));
            text += word;
        }
    return text;
}

TEST(ProntoImport, LearnedCodeIsRecognised) {
    ProtocolList library;
    // Out of the 20 % band of 38 kHz: not tried, although it decodes the same wave.
    addEntry(library, buildNec, "PID0001", 56000);
    addEntry(library, buildPulseWidth, "PID0003", 38000);
    const std::int32_t nec = addEntry(library, buildNec, "PID0051", 38000);
    FormatDecoder decoder;
    const std::optional<ProtocolCode> code = ImportProntoCode(library, decoder, necPronto(0xA7, 0x1C));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->libIndex, nec);
    // Only the address and the command become values, not the inverted command.
    EXPECT_EQ(code->values, (Int64List{0xA7, 0x1C, 0, 0, 0, 0, 0, 0}));
    // Found in the first pass: the tight tolerances stay.
    EXPECT_FLOAT_EQ(StateOf(decoder).spaceTolerance, 0.15f);
    EXPECT_FLOAT_EQ(StateOf(decoder).markTolerance, 0.15f);
    EXPECT_FLOAT_EQ(StateOf(decoder).longTolerance, 0.55f);
}

TEST(ProntoImport, LooserTolerancesWhenTheFirstPassFindsNothing) {
    ProtocolList library;
    const std::int32_t nec = addEntry(library, buildNec, "PID0051", 38000);
    FormatDecoder decoder;
    // Every duration 19 % long: beyond 0.15, within 0.23.
    const std::optional<ProtocolCode> code =
        ImportProntoCode(library, decoder, necPronto(0x01, 0x80, "0000", 119));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->libIndex, nec);
    EXPECT_EQ(code->values, (Int64List{0x01, 0x80, 0, 0, 0, 0, 0, 0}));
    // The decoder is left holding the tolerances of the pass that found the match.
    EXPECT_FLOAT_EQ(StateOf(decoder).spaceTolerance, 0.23f);
    EXPECT_FLOAT_EQ(StateOf(decoder).markTolerance, 0.23f);
    EXPECT_FLOAT_EQ(StateOf(decoder).longTolerance, 0.60f);
}

TEST(ProntoImport, UnmodulatedCodeTriesOnlyUnmodulatedFormats) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0051", 38000);
    FormatDecoder decoder;
    // The "0100" format word makes the code unmodulated. The 38 kHz entry is not tried, but import
    // still succeeds with libIndex -1.
    std::optional<ProtocolCode> code = ImportProntoCode(library, decoder, necPronto(0x10, 0x20, "0100"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->libIndex, -1);

    const std::int32_t flat = addEntry(library, buildNec, "PID0099", 0);
    code = ImportProntoCode(library, decoder, necPronto(0x10, 0x20, "0100"));
    ASSERT_TRUE(code);
    // An entry with carrier 0 is then tried and matched.
    EXPECT_EQ(code->libIndex, flat);
    EXPECT_EQ(code->values, (Int64List{0x10, 0x20, 0, 0, 0, 0, 0, 0}));
}

TEST(ProntoImport, LearnedCodeMatchingNothingIsStillTrue) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0051", 38000);
    FormatDecoder decoder;
    const std::optional<ProtocolCode> code =
        ImportProntoCode(library, decoder, "0000 006D 0002 0000 0010 0010 0030 0200");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->libIndex, -1);
    // No match still gives a code, with libIndex -1 and eight zero values.
    EXPECT_EQ(code->values, Int64List(8, 0));
    // The looser tolerances are left in place, which shows that both passes ran.
    EXPECT_FLOAT_EQ(StateOf(decoder).spaceTolerance, 0.23f);
    EXPECT_FLOAT_EQ(StateOf(decoder).longTolerance, 0.60f);
}

TEST(ProntoImport, LearnedCodesThatDoNotConvertAreFalse) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0051", 38000);
    FormatDecoder decoder;
    for (const char* text : {
             "0000 006D 0000 0000 0010 0010",      // no pairs
             "0000 0000 0001 0000 0010 0010",      // frequency 0
             "0000 006D 0001 0000 00010 0010",     // a word of 5 characters
             "0000 006D 0001 0000 0010 001X",      // not hexadecimal
             "0000 006D 0002 0000 0010 0010",      // pairs missing
             "0000 006D FFFF FFFF 0010 0010 0020", // counts beyond the data
             "0000 006D 0001",                     // too short
         }) {
        // A learned text that fails to convert makes import return no code at all, unlike a wave
        // that converts but matches nothing.
        EXPECT_FALSE(ImportProntoCode(library, decoder, text)) << text;
    }
}

} // namespace
} // namespace ir::engine
