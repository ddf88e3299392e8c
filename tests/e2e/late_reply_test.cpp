// A reply that comes after its read window in the middle of the image write. The thread sends the
// packet again and goes on, and the late reply (with the replies to the packet sent again) must
// not be taken for the replies to the packets after it: a link left one reply behind would reject
// every later reply once and pay a pause for it, to the end of the image.
#include "ProgramChecks.h"

#include <gtest/gtest.h>

namespace ir::device::e2e {
namespace {

class LateReply : public ProgrammedRemote {
  protected:
    std::int32_t ReportsSeen() {
        const std::string value = rig.StatusField("reports");
        return value.empty() ? -1 : std::stoi(value);
    }
};

TEST_P(LateReply, RepliesComingAfterTheReadWindowLeaveTheLinkInStep) {
    // Long enough that the image write has plenty of packets after the late replies.
    ByteArray big;
    while (big.size() < 1500)
        big.insert(big.end(), image.begin(), image.end());
    image = big;

    Transfer transfer(*rig.link, rig.pub);
    const BeforeProgram before = TakeBefore(rig);
    const std::int32_t first = ReportsSeen();
    ASSERT_GE(first, 0);
    StartProgram(transfer, GetParam(), image, kModelId);
    // Ahead of the image: identify, 10 configuration words and the mode bytes (12 reports); then
    // the bulk header and one packet per 6 bytes of the sealed image.
    const auto packets = static_cast<std::int32_t>((image.size() + 4 + 5) / 6 + 1);
    for (const std::int32_t mark : {packets / 3, 2 * packets / 3}) {
        ASSERT_TRUE(
            transfer.RunUntil([&](const TransferLog&) { return ReportsSeen() >= first + 12 + mark; }));
        // 1000 ms against a 400 ms read window: the reply to the next packet comes after its
        // window, and after one or two more copies of the packet went out.
        ASSERT_EQ(rig.Command("delay 1000 1"), "ok");
    }
    ASSERT_TRUE(transfer.RunToResult());
    ByteArray sealed;
    EXPECT_TRUE(CheckProgrammed(rig, transfer.Log(), GetParam(), image, before, kPreviousCounter, sealed));
    // A late reply shows as one rejected reply or two, not as one for every packet left.
    EXPECT_GE(transfer.Log().badReplies, 1) << "the replies did not come late";
    EXPECT_LE(transfer.Log().badReplies, 6);
}

INSTANTIATE_TEST_SUITE_P(HidProgrammer, LateReply, ::testing::Values(kDaloType3), RemoteKindName);

} // namespace
} // namespace ir::device::e2e
