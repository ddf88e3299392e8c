/*
 * Checks the pure helpers behind the server's routes and start-up, with no server running. They
 * cover reading a device text's header, telling UTF-8 from GB18030 and converting to UTF-8,
 * parsing bounded decimals, and parsing the command line. Each test runs a table of cases and
 * reports the name or input of any case that fails.
 */
#include "server/DeviceTextHeader.h"
#include "server/ServerOptions.h"
#include "server/WireText.h"

#include <gtest/gtest.h>

using namespace ir::server;

namespace {

TEST(DeviceTextHeaderTest, ReadsTheHeaderAsTheProgramWritesIt) {
    struct Case {
        const char* what;
        std::string text;
        bool isText;
        std::string device, brand, model;
    };
    // A header needs a FileFormat line before the Button's counts line. Names match regardless of
    // case and blanks, and the value is everything after the first equals sign, trimmed. The first
    // line of a name wins, and lines after Button's counts are ignored.
    const Case cases[] = {
        {"as written",
         "FileFormat=NUVASTO\r\nRemote control descripe=:  \r\nkeymap=universal\r\n  Device=TV\r\n"
         "  Brand=Sony\r\n  Model=RM-ED009\r\n\r\nButton's counts=1\r\n0,Power=0003 15 1\r\n",
         true, "TV", "Sony", "RM-ED009"},
        {"no device line", "FileFormat=NUVASTO\r\n  Brand=LG\r\n  Model=AKB\r\n\r\nButton's counts=0\r\n",
         true, "", "LG", "AKB"},
        {"LF line ends, other case, blanks", "fileformat = Pronto\n  BRAND =  A&B Co \n  model=x=y\n", true,
         "", "A&B Co", "x=y"},
        {"the first line of a name counts", "FileFormat=NUVASTO\r\n  Brand=one\r\n  Brand=two\r\n", true, "",
         "one", ""},
        {"key lines are not header lines",
         "FileFormat=NUVASTO\r\nButton's counts=2\r\nBrand=late\r\n0,Model=0051 1 2 3\r\n", true, "", "", ""},
        {"no FileFormat line", "  Brand=Sony\r\n  Model=X\r\n", false, "", "", ""},
        {"FileFormat after the keys", "Button's counts=1\r\nFileFormat=NUVASTO\r\n", false, "", "", ""},
        {"empty", "", false, "", "", ""},
    };
    for (const auto& c : cases) {
        const auto header = ReadDeviceTextHeader(c.text);
        // Only a text with a header has fields to compare.
        ASSERT_EQ(header.has_value(), c.isText) << c.what;
        if (!header) continue;
        EXPECT_EQ(header->device, c.device) << c.what;
        EXPECT_EQ(header->brand, c.brand) << c.what;
        EXPECT_EQ(header->model, c.model) << c.what;
    }
}

TEST(WireTextTest, Utf8IsKeptAndAnythingElseIsReadAsGb18030) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string utf8;
    };
    // Overlong, surrogate, out-of-range and truncated sequences are all invalid UTF-8; a case with
    // an empty utf8 column skips the exact conversion check.
    const Case cases[] = {
        {"plain ASCII", true, "plain ASCII"},
        {"\xE6\x9D\x8E\xE9\x9B\xB7", true, "\xE6\x9D\x8E\xE9\x9B\xB7"},
        {"\xC0\xEE\xC0\xD7", false, "\xE6\x9D\x8E\xE9\x9B\xB7"}, // 李雷 in GB18030
        {"\xC0\xAF", false, ""},                                 // overlong "/"
        {"\xED\xA0\x80", false, ""},                             // a surrogate
        {"\xF4\x90\x80\x80", false, ""},                         // past U+10FFFF
        {"\xE6\x9D", false, ""},                                 // cut short
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},          // U+1F600
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
        if (!c.utf8.empty()) {
            EXPECT_EQ(ToUtf8Text(c.bytes), c.utf8) << c.bytes;
        }
        // Whatever the input, the converted text must be valid UTF-8.
        EXPECT_TRUE(IsValidUtf8(ToUtf8Text(c.bytes))) << "whatever comes in, UTF-8 is stored";
    }
}

TEST(WireTextTest, DecimalsAreWholeAndInRange) {
    EXPECT_EQ(ParseDecimal("42", 0, 100), 42);
    EXPECT_EQ(ParseDecimal("-1", -1, 100), -1);
    // A sign, blanks, hex, an exponent, a value out of range and an overflowing value are all
    // refused rather than clamped.
    for (const char* bad : {"", "+1", " 1", "1 ", "0x10", "1e3", "101", "-2", "99999999999999999999"})
        EXPECT_FALSE(ParseDecimal(bad, -1, 100)) << bad;
}

TEST(ServerOptionsTest, CommandLines) {
    std::string error;
    const auto full = ParseServerOptions(
        {"--port", "9000", "--data", "/srv/ir", "--seed", "seed", "--host", "0.0.0.0"}, error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->port, 9000);
    EXPECT_EQ(full->dataDir, "/srv/ir");
    EXPECT_EQ(full->seedDir, std::filesystem::path("seed"));
    EXPECT_EQ(full->host, "0.0.0.0");

    const auto defaults = ParseServerOptions({"--data", "d"}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->host, "127.0.0.1") << "this machine only unless told otherwise";
    EXPECT_FALSE(defaults->seedDir);
    EXPECT_FALSE(defaults->certificateChain) << "plain HTTP unless a certificate is given";

    const auto tls = ParseServerOptions({"--data", "d", "--cert", "c.pem", "--key", "k.pem"}, error);
    ASSERT_TRUE(tls) << error;
    EXPECT_EQ(tls->certificateChain, std::filesystem::path("c.pem"));
    EXPECT_EQ(tls->privateKey, std::filesystem::path("k.pem"));

    // Refused: no --data, a --data with an empty value or none, a port past 65535 or not a number,
    // an unknown option, and --cert or --key without the other. Each refusal must also set error.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                                {"--port", "80"},
                                                {"--data"},
                                                {"--data", "d", "--port", "65536"},
                                                {"--data", "d", "--port", "x"},
                                                {"--data", "d", "--verbose", "1"},
                                                {"--data", "d", "--cert", "c.pem"},
                                                {"--data", "d", "--key", "k.pem"},
                                                {"--data", ""}}) {
        error.clear();
        EXPECT_FALSE(ParseServerOptions(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
