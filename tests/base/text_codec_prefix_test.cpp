// Cutting UTF-8 text to a GB18030 byte budget without converting it.

#include "base/TextCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ir::base;

namespace {

std::string utf8Of(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The cut the conversion gives: the UTF-8 of the longest GB18030 prefix within maxBytes.
std::string cutByConverting(const std::string& utf8, std::size_t maxBytes) {
    const std::string gb = utf8ToGb(utf8);
    if (gb.size() <= maxBytes) return utf8;
    return gbToUtf8(std::string_view(gb).substr(0, gbPrefixLength(gb, maxBytes)));
}

TEST(TextCodecPrefix, EveryUnifiedIdeographIsTwoBytesAndComesBack) {
    for (std::uint32_t cp = 0x4E00; cp <= 0x9FA5; ++cp) {
        const std::string u = utf8Of(cp);
        const std::string gb = utf8ToGb(u);
        ASSERT_EQ(gb.size(), 2u) << std::hex << cp;
        ASSERT_EQ(gbToUtf8(gb), u) << std::hex << cp;
        ASSERT_EQ(utf8PrefixWithinGbBytes(u, 2), 3u) << std::hex << cp;
        ASSERT_EQ(utf8PrefixWithinGbBytes(u, 1), 0u) << std::hex << cp;
    }
}

TEST(TextCodecPrefix, CutsWhereTheConversionCuts) {
    const std::vector<std::string> texts = {
        "",
        "D7",
        "Address 12345",
        "\xE5\xBC\x95\xE5\xAF\xBC\xE7\xA0\x81",                                      // 引导码
        "\xE6\x95\xB0\xE6\x8D\xAE\xE5\xB8\xA7-\xE7\x9B\xB8\xE5\x90\x8C\xE5\xB8\xA7", // 数据帧-相同帧
        "ab\xE4\xB8\x80\xE9\xBE\xA5"
        "cdefghij", // U+4E00, U+9FA5
        "\x01\x1F \x7F",
    };
    for (const std::string& text : texts)
        for (std::size_t maxBytes = 0; maxBytes <= 16; ++maxBytes)
            EXPECT_EQ(text.substr(0, utf8PrefixWithinGbBytes(text, maxBytes)),
                      cutByConverting(text, maxBytes))
                << text << " within " << maxBytes;
}

TEST(TextCodecPrefix, OtherTextNeedsTheConversion) {
    const std::vector<std::string> texts = {
        "\xC3\xA9",           // é
        "ab\xE2\x82\xAC",     // euro sign
        "\xE4\xB7\xBF",       // U+4DFF, just below the range
        "\xE9\xBE\xA6",       // U+9FA6, just above it
        "\xEF\xBC\x88",       // fullwidth parenthesis
        "\xF0\x9F\x98\x80",   // emoji
        "\xE4\xB8",           // cut-off character
        "\xE4\x41\x80",       // broken continuation
        "abcdefghijklmn\xFF", // past the budget, still judged
    };
    for (const std::string& text : texts)
        EXPECT_EQ(utf8PrefixWithinGbBytes(text, 12), std::string_view::npos) << text;
}

} // namespace
