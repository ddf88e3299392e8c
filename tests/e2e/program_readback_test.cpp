// Programming a remote through the simulated programmer and reading it back: HID programmers of
// each chip family and report length the programming thread treats differently, and both serial
// kinds on a pseudo-terminal. The remote's memory must hold the sealed image byte for byte, and
// the bytes a Read hands over must decode to the project's keys.
#include "ProgramChecks.h"

#include <gtest/gtest.h>

namespace ir::device::e2e {
namespace {

class ProgramReadBack : public ProgrammedRemote {};

TEST_P(ProgramReadBack, TheRemoteHoldsTheSealedImageAndReadsBackAsTheProject) {
    Transfer transfer(*rig.link, rig.pub);
    ByteArray sealed;
    ASSERT_TRUE(ProgramAndCheck(rig, transfer, GetParam(), image, kModelId, kPreviousCounter, sealed));
    if (GetParam().chipType == 3 || IsSerialDevice(GetParam().device)) {
        EXPECT_TRUE(ReadBackAndCheck(rig, transfer, GetParam(), sealed, project));
    } else {
        // The HID Read knows the layout of chips of type 3 only; its answer names the model.
        transfer.Start(MakeSettings(kModelId, {{kModelId, "RC-Test"}}, false),
                       {TransferOperation::ReadBack, {}, {}});
        ASSERT_TRUE(transfer.RunToResult());
        EXPECT_EQ(transfer.Log().value, 0);
        EXPECT_EQ(transfer.Log().messages, std::vector<std::string>{"text362:RC-Test"});
    }
}

INSTANTIATE_TEST_SUITE_P(Programmers, ProgramReadBack,
                         ::testing::Values(kDaloType3,
                                           RemoteKind{"TK48_type3_short_reports", 3, "09100000", 9, 3},
                                           RemoteKind{"R91R_type1", 8, "08080000", 33, 1},
                                           RemoteKind{"ZN5482_type2", 11, "090A0000", 65, 2},
                                           RemoteKind{"ZN5491_type4", 12, "0B0B0000", 65, 4},
                                           RemoteKind{"HVQ2563_unknown_chip", 9, "01020000", 65, 0},
                                           kSerial38400, kSerial19200),
                         RemoteKindName);

} // namespace
} // namespace ir::device::e2e
