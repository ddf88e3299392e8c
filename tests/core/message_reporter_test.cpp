// A message reported with no handler installed is a programming error: it is never dropped in
// silence but goes to stderr, marked as such; with a handler, only the handler sees it.

#include "core/MessageReporter.h"

#include <gtest/gtest.h>
#include <string>

namespace ir::core {
namespace {

TEST(MessageReporter, WithoutAHandlerAMessageGoesToStderrMarked) {
    MessageReporter reporter;
    EXPECT_FALSE(reporter.hasHandler());
    ::testing::internal::CaptureStderr();
    reporter.show("Login failed.", "Error");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no handler"), std::string::npos) << err;
    EXPECT_NE(err.find("Error"), std::string::npos) << err;
    EXPECT_NE(err.find("Login failed."), std::string::npos) << err;
}

TEST(MessageReporter, AHandlerTakesEveryMessage) {
    MessageReporter reporter;
    std::string seen;
    reporter.setHandler([&seen](std::string_view text, std::string_view caption) {
        seen = std::string(caption) + "|" + std::string(text);
    });
    EXPECT_TRUE(reporter.hasHandler());
    ::testing::internal::CaptureStderr();
    reporter.show("bad image");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, "|bad image");
}

} // namespace
} // namespace ir::core
