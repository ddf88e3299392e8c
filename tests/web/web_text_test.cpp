/*
 * Checks the web text helpers and the settings reader against fixed expectations. UrlEncode is
 * checked over a case table. GzipMember output is checked byte by byte in hex and again by
 * inflating it. GunzipReply is checked with a size cap. ReadWebSettings is checked for its
 * defaults, for values from config.ini and for a bad customer number.
 */
#include "base/Compression.h"
#include "web/WebSettings.h"
#include "web/WebText.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace ir::web;

namespace {

// Renders each byte as two uppercase hex digits, high nibble first, so 0x1F becomes "1F" and a
// ten-byte header becomes twenty characters.
std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// Unreserved bytes stay as they are, a space becomes '+', and every other byte becomes '%' plus
// two uppercase hex digits. Multi-byte characters are encoded per byte, and empty input gives
// empty output.
TEST(UrlEncode, KeepsUnreservedBytesAndEncodesTheRest) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"A&B Co", "A%26B+Co"},
        {"azAZ09-._~", "azAZ09-._~"},
        {"a=b?c/d%e+f#g", "a%3Db%3Fc%2Fd%25e%2Bf%23g"},
        {"\xE4\xB8\xAD", "%E4%B8%AD"}, // a UTF-8 character, byte by byte
        {"  ", "++"},
        {"\t\r\n", "%09%0D%0A"},
        {"", ""},
    };
    // Streaming c.text into the failure message names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
}

TEST(GzipMember, HasTheFixedHeaderAndTheCrcAndLengthTrailer) {
    const std::vector<std::uint8_t> gzip = GzipMember("hello");
    const std::string hex = hexOf(gzip);
    // The first twenty hex digits are the ten header bytes, which must match exactly.
    EXPECT_EQ(hex.substr(0, 20), "1F8B0800000000000000");
    // CRC-32 of "hello" is 3610A686, then the length 5, both little-endian.
    EXPECT_EQ(hex.substr(hex.size() - 16), "86A6103605000000");
    // A cap of 100 is far above the five bytes expected, so only a broken stream can make this
    // fail.
    const auto inflated = ir::base::inflateAll(gzip, ir::base::ZFormat::Gzip, 100);
    ASSERT_TRUE(inflated.ok());
    EXPECT_EQ(std::string(inflated.data.begin(), inflated.data.end()), "hello");
}

TEST(GunzipReply, RefusesWhatInflatesBeyondTheCapOrIsBroken) {
    // A megabyte of one repeated byte compresses to very little, so the cap on the inflated size
    // is what gets tested, not the input size.
    const std::string big(1 << 20, 'x');
    const std::vector<std::uint8_t> gzip = GzipMember(big);
    const std::string body(gzip.begin(), gzip.end());
    EXPECT_EQ(GunzipReply(body, big.size()), big);
    // A cap one byte short of the real size gives the empty string; empty is how GunzipReply
    // refuses.
    EXPECT_EQ(GunzipReply(body, big.size() - 1), "");
    // Half the body lacks the end of the stream and its trailer, so it is refused even though the
    // cap is big enough.
    EXPECT_EQ(GunzipReply(body.substr(0, body.size() / 2), big.size()), "");
    EXPECT_EQ(GunzipReply("not gzip at all", 1000), "");
}

// An empty IniFile yields every default.
TEST(WebSettings, DefaultsPointAtTheLocalService) {
    const WebSettings s = ReadWebSettings(ir::base::IniFile());
    EXPECT_EQ(s.WebServiceRoot, "http://127.0.0.1:8765/root/");
    // Updates come over HTTPS unless config.ini says otherwise (the run script points it at the
    // local plain-HTTP service).
    EXPECT_EQ(s.UpdateBaseUrl, "https://127.0.0.1:8765/update/");
    EXPECT_EQ(s.CustomerNumber, 1);
    EXPECT_EQ(s.CacheKeyText, "5D3A9C71E08B4F26A1C7D95E3B0F8246C2E7194AD05B8F3361A9E4C7D2B0F518");
    EXPECT_EQ(s.CaFile, "");
}

// WebServiceRoot is given without a trailing slash and comes back with one. UpdateBaseUrl already
// ends in one and comes back unchanged.
TEST(WebSettings, ConfigNamesAnotherServiceAndBaseAddressesEndInASlash) {
    ir::base::IniFile ini;
    ini.loadFromText("[Config]\r\nWebServiceRoot=https://codes.example.org/root\r\n"
                     "UpdateBaseUrl=https://codes.example.org/update/\r\nCustomerNumber=65535\r\n"
                     "CacheKeyText=00FF\r\nCaFile=/etc/ir/ca.pem\r\n");
    const WebSettings s = ReadWebSettings(ini);
    EXPECT_EQ(s.WebServiceRoot, "https://codes.example.org/root/");
    EXPECT_EQ(s.UpdateBaseUrl, "https://codes.example.org/update/");
    EXPECT_EQ(s.CustomerNumber, 65535);
    EXPECT_EQ(s.CacheKeyText, "00FF");
    EXPECT_EQ(s.CaFile, "/etc/ir/ca.pem");
}

// 65536 is one past the 16-bit range, -1 is below it, and "many" is no number. Each must give
// kDefaultCustomerNumber rather than a clipped or partial value.
TEST(WebSettings, ACustomerNumberOutside16BitsFallsBackToTheDefault) {
    for (const char* value : {"65536", "-1", "many"}) {
        ir::base::IniFile ini;
        ini.loadFromText(std::string("[Config]\r\nCustomerNumber=") + value + "\r\n");
        EXPECT_EQ(ReadWebSettings(ini).CustomerNumber, kDefaultCustomerNumber) << value;
    }
}

} // namespace
