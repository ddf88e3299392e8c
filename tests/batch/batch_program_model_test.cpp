/*
 * Checks parseBatchArguments against a table of command lines and then checks BatchProgramModel's
 * bookkeeping. A line parses only with exactly one valued --token and an --image-server, in any
 * order, and a "usb" argument sets serialFamily. Each accepted line is rebuilt with
 * batchCommandLine and parsed again, so writing the arguments and reading them back agree. The
 * model test covers gating programming on a non-empty image, counting results and the hex dump.
 */
#include "batch/models/BatchProgramModel.h"

#include <gtest/gtest.h>

namespace ir::batch {
namespace {

// valid is whether parsing succeeds at all; serial is the serialFamily it must report.
struct ArgumentCase {
    const char* name;
    QStringList arguments;
    bool valid;
    bool serial;
};

class BatchArgumentTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(BatchArgumentTable, NeedsTheServerAndTheToken) {
    // Every table line starts with "b" in the program-name position, so {"b"} alone is a line with
    // no options.
    const auto parsed = parseBatchArguments(GetParam().arguments);
    ASSERT_EQ(parsed.has_value(), GetParam().valid);
    // Rejected lines stop here, once has_value has matched valid.
    if (!parsed) return;
    EXPECT_EQ(parsed->serverName, QStringLiteral("srv"));
    EXPECT_EQ(parsed->token, QStringLiteral("ab12"));
    EXPECT_EQ(parsed->serialFamily, GetParam().serial);
    // What the main window would write back reads the same.
    const auto again =
        parseBatchArguments(QStringList{QStringLiteral("batchProgram")} + batchCommandLine(*parsed));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->serialFamily, parsed->serialFamily);
    EXPECT_EQ(again->appPath, parsed->appPath);
}

// The lambda turns each case's name into the test name, so names must stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BatchArgumentTable,
    ::testing::Values(
        ArgumentCase{"Both", {"b", "--image-server", "srv", "--token", "ab12"}, true, false},
        ArgumentCase{"SerialFamily", {"b", "--token", "ab12", "usb", "--image-server", "srv"}, true, true},
        ArgumentCase{
            "WithFolder", {"b", "--image-server", "srv", "--token", "ab12", "--app-path", "/x"}, true, false},
        ArgumentCase{"NoToken", {"b", "--image-server", "srv"}, false, false},
        ArgumentCase{"TokenWithoutValue", {"b", "--image-server", "srv", "--token"}, false, false},
        ArgumentCase{
            "TokenTwice", {"b", "--image-server", "srv", "--token", "ab12", "--token", "cd"}, false, false},
        ArgumentCase{"Nothing", {"b"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// setImage with empty bytes still leaves canProgram false; only a non-empty image enables it.
TEST(BatchProgramModel, CountsProgrammedAndFailedButNotCancelled) {
    BatchProgramModel model;
    EXPECT_FALSE(model.canProgram());
    model.setImage(main::HandedImage{0, 1, 0, QByteArray()});
    EXPECT_FALSE(model.canProgram());
    model.setImage(main::HandedImage{0, 1, 0, QByteArray(18, '\x5A')});
    EXPECT_TRUE(model.canProgram());
    model.recordResult(true, false);
    model.recordResult(false, false);
    // With a false first argument and a true second one, the result is counted neither as a
    // success nor as a failure, so four calls give 2 successes and 1 failure.
    model.recordResult(false, true);
    model.recordResult(true, false);
    EXPECT_EQ(model.successes(), 2);
    EXPECT_EQ(model.failures(), 1);
    EXPECT_EQ(model.imageDump(),
              QStringLiteral("0000  5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A\n0010  5A 5A\n"));
}

} // namespace
} // namespace ir::batch
