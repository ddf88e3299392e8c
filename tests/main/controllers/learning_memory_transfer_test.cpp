// The learning memory between the project and the remote, with a scripted transfer in place of
// the transfer dialog: what is asked of the device, what a read leaves in the slot, and that a
// read that did not happen (no device, a failed transfer, the owner gone meanwhile) leaves the
// slot as it was.

#include "AppCopy.h"
#include "TestRun.h"
#include "core/SlotQueries.h"
#include "device/image/LearningBlocksSlots.h"
#include "device/link/ProgrammerLink.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"
#include "main/controllers/LearningMemoryTransfer.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using namespace ir;
using main::controllers::LearningMemoryTransfer;

// SetUp asserts that this model has a nonzero LearnBlocksPerTab, so every test in the fixture can
// rely on learning blocks existing for each tab.
constexpr std::int64_t kDuo2 = 0x0102; // two tabs, learnable keys in the learning slots

// It overrides nothing and never carries a transfer, because the runner stands in for it; the
// tests only use its learning flag, through SetLearning and Learning.
class LearningLink : public device::ProgrammerLink {};

// Records one runner call: the request's operation, addresses and image, and whether the link was
// still learning at the moment the runner ran.
struct Call {
    device::TransferOperation operation;
    engine::UInt16List addresses;
    engine::ByteArray image;
    // Both tests turn learning on before the call and expect false here, so readSlot and writeSlot
    // must switch learning off before they run the transfer.
    bool learningDuringTransfer;
};

class LearningMemoryTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The model is loaded before the transfer object is made, and the fixture stops if the
        // load helper fails fatally.
        ASSERT_NO_FATAL_FAILURE(main::test::LoadRunWithModel(run_.context(), app_.path(), kDuo2));
        ASSERT_GT(run_.context().core().LearnBlocksPerTab, 0);
        transfer_ = std::make_unique<LearningMemoryTransfer>(run_.context());
    }
    core::Project& project() const { return run_.context().project().CurrCodeInfo; }

    // A learnable key of the slot with an NEC code; its key index.
    std::size_t giveLearnableKeyACode(std::size_t slot) {
        // Gives the first key whose Learnable is nonzero the protocol found under that name, with
        // its ProtocolId copied from the library format's root and params 0x12, 0x34, 0x56
        // followed by zeros.
        const engine::ProtocolList& library = run_.context().engine().ProtocolLib;
        const std::int32_t nec = engine::FindProtocolIn(library, "PID0051");
        EXPECT_GE(nec, 0);
        for (std::size_t k = 0; k < project().Keys.size(); ++k) {
            if (project().Keys[k].Learnable == 0) continue;
            core::SlotKey& key = project().SlotKeys[slot][k];
            key.LibIndex = nec;
            key.ProtocolId = library[static_cast<std::size_t>(nec)].format->root().protocol().protocolId;
            key.Params.fill(0);
            key.Params[0] = 0x12;
            key.Params[1] = 0x34;
            key.Params[2] = 0x56;
            return k;
        }
        // With no learnable key, the test records a non-fatal failure and carries on with key 0.
        ADD_FAILURE() << "the model has no learnable key";
        return 0;
    }
    // A runner that records its call and answers ok.
    LearningMemoryTransfer::Runner recorder(bool ok) {
        // The lambda captures the fixture, so each call lands in calls_ and reads link_'s learning
        // state; ok becomes the transfer's result.
        return [this, ok](const device::TransferRequest& request) {
            calls_.push_back({request.operation, request.addresses, request.image, link_.Learning()});
            return ok;
        };
    }

    main::test::TestRun run_;
    main::test::AppCopy app_;
    LearningLink link_;
    std::unique_ptr<LearningMemoryTransfer> transfer_;
    std::vector<Call> calls_;
};

// Slot 3 reads from tab 1, so with 4 blocks per tab the request lists 4 and 8. An empty learning
// memory must then clear the slot's keys, its photo and its history mark.
TEST_F(LearningMemoryTransferTest, AReadAsksForTheTabsBlocksAndReplacesTheSlot) {
    const std::size_t k = giveLearnableKeyACode(3);
    ASSERT_GT(core::CountSlotKeys(project(), 3), 0);
    // A photo and a history mark of 4 are set so the test can see the read reset them.
    project().SlotPhoto[3] = {0xFF, 0xD8, 0xFF};
    project().HistoryMark = 4;
    link_.SetLearning(true);
    transfer_->setRunner(recorder(true));
    // The device's learning memory of tab 1 holds nothing.
    run_.context().transfer().LearnMemory.clear();

    ASSERT_TRUE(transfer_->readSlot(3, &link_));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].operation, device::TransferOperation::ReadLearning);
    const auto perTab = static_cast<std::uint16_t>(run_.context().core().LearnBlocksPerTab);
    EXPECT_EQ(calls_[0].addresses, (engine::UInt16List{perTab, static_cast<std::uint16_t>(2 * perTab)}));
    EXPECT_FALSE(calls_[0].learningDuringTransfer);
    EXPECT_EQ(project().SlotKeys[3][k].LibIndex, -1);
    EXPECT_TRUE(project().SlotPhoto[3].empty());
    EXPECT_EQ(project().HistoryMark, -1);
}

TEST_F(LearningMemoryTransferTest, AReadThatDidNotHappenLeavesTheSlot) {
    struct Case {
        const char* name;
        bool runner;
        bool ok;
        bool ownerGone; // the transfer's owner is destroyed while the dialog runs
    };
    const Case cases[] = {
        {"no device transfer to run", false, false, false},
        {"the transfer failed", true, false, false},
        {"the owner went while it ran", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh transfer for each case, because the last case destroys the previous one from
        // inside its runner.
        transfer_ = std::make_unique<LearningMemoryTransfer>(run_.context());
        const std::size_t k = giveLearnableKeyACode(1);
        project().HistoryMark = 4;
        const core::SlotKey before = project().SlotKeys[1][k];
        // In the first case no runner is set, so readSlot has no transfer to run and must return
        // false.
        if (c.runner)
            transfer_->setRunner([&](const device::TransferRequest&) {
                if (c.ownerGone) transfer_.reset();
                return c.ok;
            });
        LearningMemoryTransfer* raw = transfer_.get();
        EXPECT_FALSE(raw->readSlot(1, &link_));
        EXPECT_EQ(project().SlotKeys[1][k].LibIndex, before.LibIndex);
        EXPECT_EQ(project().SlotKeys[1][k].Params, before.Params);
        EXPECT_EQ(project().HistoryMark, 4);
    }
}

TEST_F(LearningMemoryTransferTest, AWriteSendsTheSlotsLearningPage) {
    transfer_->setRunner(recorder(true));
    // A slot with no code yet gives NothingToWrite, and the runner is never called.
    EXPECT_EQ(transfer_->writeSlot(1, &link_), LearningMemoryTransfer::Written::NothingToWrite);
    EXPECT_TRUE(calls_.empty());

    giveLearnableKeyACode(1);
    link_.SetLearning(true);
    // The expected page is built the same way the write builds it, for slot 1 under the current
    // learning layout.
    const device::LearnImage expected = device::BuildLearnSlotImage(
        project(), device::CurrentLearnLayout(run_.context().core()), 1, run_.context().engine());
    ASSERT_FALSE(expected.blocks.empty());
    EXPECT_EQ(transfer_->writeSlot(1, &link_), LearningMemoryTransfer::Written::Done);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].operation, device::TransferOperation::WriteWords);
    EXPECT_EQ(calls_[0].addresses, expected.wordAddresses);
    EXPECT_EQ(calls_[0].image, expected.blocks);
    EXPECT_FALSE(calls_[0].learningDuringTransfer);

    // The same write with a runner that answers false must come back as Failed.
    transfer_->setRunner(recorder(false));
    EXPECT_EQ(transfer_->writeSlot(1, &link_), LearningMemoryTransfer::Written::Failed);
}

} // namespace
