// The about box's lines, its link targets and the updater's start parameter.

#include "main/models/AboutText.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace ir::main;

// Dates in year-month-day form come out day first with slashes and keep their own padding:
// "2024-1-2" gives "2/1/2024". Dates with slashes, two parts, four parts or no text pass through
// unchanged.
TEST(AboutTextTest, TheDataLineShowsTheDateDayFirst) {
    const struct {
        const char* date;
        std::int32_t count;
        const char* expected;
    } cases[] = {
        {"2020-09-19", 1161, "19/09/2020, code sets:1161"}, {"2024-1-2", 0, "2/1/2024, code sets:0"},
        {"19/09/2020", 5, "19/09/2020, code sets:5"},       {"2020-09", 7, "2020-09, code sets:7"},
        {"2020-09-19-10", 7, "2020-09-19-10, code sets:7"}, {"", 3, ", code sets:3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aboutDataText(c.date, ", code sets:", c.count), c.expected) << c.date;
}

TEST(AboutTextTest, TheVersionLineJoinsVersionTextAndDate) {
    EXPECT_EQ(aboutVersionText("1.2.3", ", data:", "19/09/2020"), "1.2.3, data:19/09/2020");
}

// A bare www name gets an http prefix, and surrounding spaces are trimmed. File and script schemes
// give an empty result, as do empty text and a mail address with a query part.
TEST(AboutTextTest, LinksOpenOnlyWebAndMailAddresses) {
    const struct {
        const char* text;
        bool mail;
        const char* expected;
    } cases[] = {
        {"www.example.com", false, "http://www.example.com"},
        {"  https://example.com/a  ", false, "https://example.com/a"},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", false, ""},
        {"", false, ""},
        {"sales@example.com", true, "mailto:sales@example.com"},
        {" sales@example.com ", true, "mailto:sales@example.com"},
        {"sales@example.com?attach=/etc/passwd", true, ""},
        {"no address", true, ""},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aboutLinkUrl(c.text, c.mail), c.expected) << c.text;
}

// The argument decodes to the program path, a bar, and a digit followed by "25". The digit is 1
// only for USB mode 1; modes 0 and 2 both give 0.
TEST(AboutTextTest, TheUpdaterParameterNamesProgramAndFamily) {
    const struct {
        std::int32_t usbMode;
        const char* decoded;
    } cases[] = {{1, "/opt/ir/irremote|125"}, {0, "/opt/ir/irremote|025"}, {2, "/opt/ir/irremote|025"}};
    for (const auto& c : cases) {
        const std::string argument = updaterArgument("/opt/ir/irremote", c.usbMode);
        EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(argument),
                                         QByteArray::AbortOnBase64DecodingErrors)
                      .toStdString(),
                  c.decoded);
        // Every character of the argument must be in the standard base64 alphabet.
        EXPECT_EQ(
            argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
    }
}
