// A programmer that loses and damages replies, and one pulled out mid-transfer. With a tenth of
// all replies dropped and another tenth damaged, a Program still leaves exactly the sealed image
// and a Read still gives back the project; a programmer unplugged during the image write shows
// as disconnected, no success is reported while it is away, and once it is back the image is
// written whole.
#include "ProgramChecks.h"

#include <gtest/gtest.h>

namespace ir::device::e2e {
namespace {

class FaultyLink : public ProgrammedRemote {
  protected:
    std::int32_t StatusCount(const std::string& name) {
        const std::string value = rig.StatusField(name);
        return value.empty() ? -1 : std::stoi(value);
    }

    // Starts a Program with every reply a little late, so the image write takes a while, and
    // pulls the programmer out once the simulator has taken half of the image.
    void ProgramAndPullMidWrite(Transfer& transfer) {
        const bool serial = IsSerialDevice(GetParam().device);
        const std::string counter = serial ? "frames" : "reports";
        ASSERT_EQ(rig.Command("delay 40"), "ok");
        const std::int32_t before = StatusCount(counter);
        StartProgram(transfer, GetParam(), image, kModelId);
        // Ahead of the image: identify and the configuration (6 frames), or identify, 10 words
        // and the mode bytes (12 reports). Then 16-byte chunks, or the bulk header and packets.
        const std::size_t sealed = image.size() + 4;
        const auto half =
            static_cast<std::int32_t>(serial ? (sealed + 15) / 16 / 2 : ((sealed + 5) / 6 + 1) / 2);
        const std::int32_t mid = before + (serial ? 6 : 12) + half;
        ASSERT_TRUE(WaitUntil([&] { return StatusCount(counter) >= mid; }));
        ASSERT_EQ(rig.Command("unplug"), "ok");
        ASSERT_EQ(rig.Command("clear"), "ok");
    }
};

TEST_P(FaultyLink, LostAndDamagedRepliesLeaveTheSameMemory) {
    ASSERT_EQ(rig.Command("random 10 10 7"), "ok");
    Transfer transfer(*rig.link, rig.pub);
    ByteArray sealed;
    ASSERT_TRUE(ProgramAndCheck(rig, transfer, GetParam(), image, kModelId, kPreviousCounter, sealed));
    // The HID family shows each damaged reply as an error code.
    if (!IsSerialDevice(GetParam().device)) EXPECT_GT(transfer.Log().badReplies, 0);
    EXPECT_TRUE(ReadBackAndCheck(rig, transfer, GetParam(), sealed, project));
    // The plan did hit the transfers.
    EXPECT_GT(StatusCount("dropped"), 0);
    EXPECT_GT(StatusCount("corrupted"), 0);
}

TEST_P(FaultyLink, AProgrammerPulledMidWriteIsReportedAndTheWriteStartsOver) {
    Transfer transfer(*rig.link, rig.pub);
    const BeforeProgram before = TakeBefore(rig);
    ProgramAndPullMidWrite(transfer);
    ASSERT_TRUE(transfer.RunUntil([this](const TransferLog&) {
        const std::vector<bool> changes = rig.Changes();
        return !rig.link->Connected() && !changes.empty() && !changes.back();
    })) << "the link did not notice";
    // Away for a while: nothing is reported as done.
    EXPECT_FALSE(transfer.RunUntil([](const TransferLog& log) { return log.done; }, std::chrono::seconds(2)));

    ASSERT_EQ(rig.Command("plug").rfind("ok", 0), 0u);
    ASSERT_TRUE(transfer.RunToResult());
    EXPECT_TRUE(rig.link->Connected());
    ByteArray sealed;
    EXPECT_TRUE(CheckProgrammed(rig, transfer.Log(), GetParam(), image, before, kPreviousCounter, sealed));
}

TEST_P(FaultyLink, AProgramCancelledWhileTheProgrammerIsAwayReportsNothing) {
    Transfer transfer(*rig.link, rig.pub);
    const ByteArray before = rig.Memory();
    ProgramAndPullMidWrite(transfer);
    ASSERT_TRUE(transfer.RunUntil([this](const TransferLog&) { return !rig.link->Connected(); }));
    transfer.Stop();
    ASSERT_EQ(rig.Command("plug").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([this] { return rig.link->Connected(); }));
    EXPECT_FALSE(transfer.RunUntil([](const TransferLog& log) { return log.done; }, std::chrono::seconds(1)));
    const ByteArray after = rig.Memory();
    if (IsSerialDevice(GetParam().device)) {
        // The serial image goes out chunk by chunk; the trailer that closes it comes last.
        EXPECT_EQ(ToHex(ByteArray(after.begin(), after.begin() + 8)),
                  ToHex(ByteArray(before.begin(), before.begin() + 8)));
    } else {
        // The HID programmer takes the image only when its last packet came (the mode bytes at
        // address 8 went to Program+Program before the image write began).
        EXPECT_TRUE(std::equal(after.begin() + 12, after.end(), before.begin() + 12));
    }
}

INSTANTIATE_TEST_SUITE_P(Programmers, FaultyLink, ::testing::Values(kDaloType3, kSerial38400, kSerial19200),
                         RemoteKindName);

} // namespace
} // namespace ir::device::e2e
