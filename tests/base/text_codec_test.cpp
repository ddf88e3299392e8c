#include "base/TextCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace ir::base;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

struct Pair {
    const char* utf8;
    std::string gb;
};

TEST(TextCodec, ConvertsBothWays) {
    const std::vector<Pair> cases = {
        {"", ""},
        {"IR remote 1.0", "IR remote 1.0"},
        {"\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81", "\xD2\xFD\xB5\xBC\xC2\xEB"}, // 引导码
        {"A\xE4\xB8\xAD\xE6\x96\x87z", "A\xD6\xD0\xCE\xC4z"},                 // A中文z
        {"\xE2\x82\xAC", "\xA2\xE3"},                                         // euro sign
        {"\xC3\xBF", std::string("\x81\x30\x8B\x37", 4)},                     // U+00FF, 4 bytes
        {"\xF0\xA0\x80\x80", "\x95\x32\x82\x36"},                             // U+20000
        {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},                             // U+1F600 emoji
        {"\xF4\x8F\xBF\xBF", "\xE3\x32\x9A\x35"},                             // U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbToUtf8(c.gb), c.utf8) << c.utf8;
        EXPECT_EQ(utf8ToGb(c.utf8), c.gb) << c.utf8;
    }
}

TEST(TextCodec, KeepsEmbeddedNul) {
    const std::string gb("a\0\xD6\xD0", 4);
    EXPECT_EQ(gbToUtf8(gb), std::string("a\0\xE4\xB8\xAD", 5));
    EXPECT_EQ(utf8ToGb(std::string("a\0\xE4\xB8\xAD", 5)), gb);
}

TEST(TextCodec, InvalidGbBecomesReplacement) {
    const std::vector<Pair> cases = {
        {"|", "\xFF"},
        {"|", "\x80"},
        {"a|b", "a\xFF"
                "b"},
        {"A|", "A\x81"},                          // lead byte cut off by the end
        {"A|", "A\x81\x30"},                      // half of a 4-byte character at the end
        {"|0A", "\x81\x30\x41"},                  // broken 4-byte start: the ASCII after it survives
        {"| x", "\x81\x20x"},                     // lead byte followed by a byte that is no trail
        {"|z", std::string("\xE3\x32\x9A\x36z")}, // past U+10FFFF: one character, one replacement
    };
    for (const auto& c : cases) {
        std::string expected;
        for (const char* p = c.utf8; *p; ++p)
            expected += (*p == '|') ? kReplacement : std::string(1, *p);
        EXPECT_EQ(gbToUtf8(c.gb), expected) << c.utf8;
    }
}

TEST(TextCodec, InvalidUtf8BecomesQuestionMark) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\xFF"
         "b",
         "a?b"},
        {"\xE4\xB8", "?"},                       // truncated at the end: one mark for the broken character
        {"\xE4\xB8x\xE4\xB8\xAD", "?x\xD6\xD0"}, // truncated in the middle, then a good one
        {"\xC0\x80", "??"},                      // overlong NUL
        {"\xED\xA0\x80", "???"},                 // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"},            // past U+10FFFF
        {"\x80x", "?x"},                         // lone continuation byte
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(utf8ToGb(in), out);
}

TEST(TextCodec, PrefixLengthCutsOnCharacterBoundaries) {
    const std::string chinese = "\xD2\xFD\xB5\xBC\xC2\xEB"; // 引导码, 3 x 2 bytes
    const std::string fourByte = std::string("A\x95\x32\x82\x36"
                                             "B"); // A U+20000 B
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {chinese, 0, 0},
        {chinese, 1, 0},
        {chinese, 2, 2},
        {chinese, 5, 4},
        {chinese, 6, 6},
        {chinese, SIZE_MAX, 6},
        {fourByte, 1, 1},
        {fourByte, 2, 1},
        {fourByte, 4, 1},
        {fourByte, 5, 5},
        {fourByte, 6, 6},
        {"\x81\x80"
         "b",
         1, 0},                     // trail byte 0x80 still belongs to the character
        {"\x80\x41", 1, 1},         // 0x80 alone is one byte
        {"\x81\x20", 1, 1},         // lead without a trail: a lone byte
        {"\x81\x30\x41\x41", 1, 1}, // no complete 4-byte form: lone bytes
        {"ab\x81", 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gbPrefixLength(c.text, c.maxBytes), c.expected) << c.maxBytes;
}

TEST(TextCodec, AsciiCaseHelpersLeaveOtherBytesAlone) {
    EXPECT_TRUE(equalsIgnoreAsciiCase("Data\\SYS02.lib", "data\\sys02.LIB"));
    EXPECT_FALSE(equalsIgnoreAsciiCase("data", "dat"));
    EXPECT_FALSE(equalsIgnoreAsciiCase("\xC3\xA9", "\xC3\x89")); // é and É differ outside ASCII
    EXPECT_FALSE(equalsIgnoreAsciiCase("@", "`"));
    EXPECT_EQ(toUpperAscii("aZ09_\xE4\xB8\xAD"), "AZ09_\xE4\xB8\xAD");
    EXPECT_EQ(toLowerAscii("AbZ[\xC3\x89"), "abz[\xC3\x89");
}

TEST(TextCodec, ThreadsConvertIndependently) {
    const std::string utf8 = "\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81 \xF0\x9F\x98\x80";
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // A broken byte in the middle leaves converter state behind if it were shared.
                if (gbToUtf8(utf8ToGb(utf8) + "\x81") != utf8 + kReplacement) ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

} // namespace
