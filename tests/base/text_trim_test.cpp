/*
 * Checks Trim against each named byte set, then TrimControl, then the exact contents of
 * kSpaceAndControlButNul. Each table row gives a text and the expected result, so a set that gains
 * or loses one byte fails the row holding the byte just outside it. The cases show that trimming
 * works only at the two ends and that bytes at or above 0x80, as in UTF-8 or GB18030 text, are
 * never trimmed.
 */
#include "base/TextTrim.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace ir::base;
using namespace std::string_view_literals;

namespace {

// One row of the set table: name labels a failing row, set is passed to Trim, and trimmed is the
// expected view.
struct SetCase {
    const char* name;
    std::string_view set;
    std::string_view text;
    std::string_view trimmed;
};

// Each set trims what its callers expect and nothing more: the byte just outside a set stays.
TEST(TextTrim, EachSetTrimsItsOwnBytesOnly) {
    // Rows with a NUL use the sv literal, because a plain char literal would end the view at the
    // first NUL; "12\0"sv has three bytes, which is what makes the NUL rows meaningful.
    const SetCase cases[] = {
        {"space tab", kSpaceTab, " \tkey = 1\t ", "key = 1"},
        {"space tab keeps line ends", kSpaceTab, "\r\n name \r\n", "\r\n name \r\n"},
        {"space tab, all blank", kSpaceTab, " \t \t", ""},
        {"line ends", kSpaceTabLineEnds, "\r\n\t 0x12 \n", "0x12"},
        {"line ends keep a vertical tab", kSpaceTabLineEnds, "\v12\v", "\v12\v"},
        {"C white space", kCWhiteSpace, "\f\v 12 \n\r", "12"},
        {"C white space keeps NUL", kCWhiteSpace, "12\0"sv, "12\0"sv},
        {"C white space and NUL", kCWhiteSpaceAndNul, "\n WD-123\0\0"sv, "WD-123"},
        {"space and NUL", kSpaceAndNul, "NEC1  \0\0"sv, "NEC1"},
        {"space and NUL keep a tab", kSpaceAndNul, "\tNEC1\t", "\tNEC1\t"},
        {"control but NUL", kSpaceAndControlButNul, "\x01\x1F TV \t\r\n", "TV"},
        {"control but NUL keeps NUL", kSpaceAndControlButNul, "\0TV\0"sv, "\0TV\0"sv},
        {"inner bytes stay", kSpaceTab, " a \t b ", "a \t b"},
        {"UTF-8 stays", kSpaceAndControlButNul, " \xE4\xB8\xAD ", "\xE4\xB8\xAD"},
        {"empty", kSpaceTab, "", ""},
    };
    // Only the two ends are trimmed, as the "inner bytes stay" row shows: " a \t b " keeps its
    // inner tab and blanks.
    for (const SetCase& c : cases)
        EXPECT_EQ(Trim(c.text, c.set), c.trimmed) << c.name;
}

// TrimControl trims NUL and every byte up to 0x20 but keeps DEL (0x7F): "\0\x1F 7 \x7F" loses its
// leading bytes yet keeps the trailing DEL.
TEST(TextTrim, ControlTrimsEveryByteUpToBlank) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  user \t\r\n", "user"},
        {"a b", "a b"},
        {" \x01 ", ""},
        {"\0\x1F 7 \x7F"sv, "7 \x7F"},               // DEL is no control character here
        {"\xA1\xA1 \xC7\xEB ", "\xA1\xA1 \xC7\xEB"}, // GB18030 bytes stay
        {"", ""},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(TrimControl(text), trimmed) << text;
}

// The control set is every byte from 1 to 0x20 and nothing else.
TEST(TextTrim, ControlButNulHoldsBytesOneToBlank) {
    // Bytes 1 through 0x20 are 0x20 - 1 + 1 = 32 values, so a size of 32 together with the loop
    // below means each one appears exactly once.
    EXPECT_EQ(kSpaceAndControlButNul.size(), 32u);
    for (int b = 0; b < 256; ++b) {
        // The loop starts at 0 so that NUL, the byte this set leaves out, is checked as well.
        const bool in = kSpaceAndControlButNul.find(static_cast<char>(b)) != std::string_view::npos;
        EXPECT_EQ(in, b >= 1 && b <= 0x20) << b;
    }
}

} // namespace
