// Read and Program as the controller decides them over a fake window: what is refused or asked
// before the transfer dialog opens, and the request the dialog is given.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "FakeWindowView.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "device/forms/TransferDialog.h"
#include "fixtures/CodeKeyFill.h"
#include "main/controllers/ModelSwitch.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/controllers/TransferChain.h"

#include <gtest/gtest.h>

namespace {

using namespace ir;
using core::forms::PromptAnswer;
using device::TransferOperation;

// Members are built in declaration order. view_, models_, files_, transfers_ and flow_ each take
// references to members declared above them, so reordering them would hand a controller an unbuilt
// object.
class ReadProgramControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        main::test::LoadRun(run_.context(), app_.path());
        // The fake view really loads model 0x0102 and marks the project saved. On failure,
        // loadError carries the loader's message into the assertion.
        ASSERT_TRUE(view_.selectModel(0x0102, true, false)) << view_.loadError;
    }
    void TearDown() override {
        // The transfer chain is stopped before the run's device side is released and its
        // background jobs end.
        transfers_.stop();
        run_.end();
    }
    core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    std::string text(std::int32_t n) const { return core::GetLangMessage(run_.context().core(), n); }

    main::test::TestRun run_;
    main::test::AppCopy app_;
    fakes::FakePrompts prompts_;
    main::test::FakeWindowView view_{run_.context()};
    main::controllers::ModelSwitch models_{run_.context(), prompts_, view_};
    main::controllers::ProjectFiles files_{run_.context(), prompts_, view_, models_};
    main::controllers::TransferChain transfers_{run_.context(), run_.devices(), nullptr, {}};
    main::controllers::ReadProgram flow_{run_.context(), prompts_, view_, transfers_, models_, files_};
};

// Each case stops before the transfer dialog opens (an opened dialog would wait for a programmer).
TEST_F(ReadProgramControllerTest, RefusedBeforeTheDialog) {
    // One refusal case: the operation, the fake window's three flags, whether every code key is
    // filled, and the text expected.
    struct Case {
        const char* what;
        TransferOperation operation;
        bool testSending;
        bool gridsWritten;
        bool learning;
        bool keys;
        std::int32_t told; // -1: nothing told
    };
    const Case cases[] = {
        {"Read during a test send", TransferOperation::ReadBack, true, true, false, true,
         core::msg::kTestSendOnItsWay},
        {"Program during a test send", TransferOperation::Program, true, true, false, true,
         core::msg::kTestSendOnItsWay},
        {"Device information during a test send", TransferOperation::DeviceInfo, true, true, false, true,
         core::msg::kTestSendOnItsWay},
        {"Device information while learning", TransferOperation::DeviceInfo, false, true, true, true,
         core::msg::kLearningIsOn},
        {"Program, a grid's typed code refused", TransferOperation::Program, false, false, false, true, -1},
        {"Read while learning", TransferOperation::ReadBack, false, true, true, true,
         core::msg::kLearningIsOn},
        {"Program while learning", TransferOperation::Program, false, true, true, true,
         core::msg::kLearningIsOn},
        {"Program with nothing assigned", TransferOperation::Program, false, true, false, false,
         core::msg::kNoCodesAssigned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reloads model 0x0102 before setting its own flags. With keys false, the slots
        // stay as loaded, which is the "nothing assigned" case.
        ASSERT_TRUE(view_.selectModel(0x0102, true, false));
        if (c.keys) ASSERT_TRUE(fixtures::FillEveryCodeKey(project(), run_.context().engine().ProtocolLib));
        view_.testSending = c.testSending;
        view_.gridsWritten = c.gridsWritten;
        view_.learning = c.learning;
        view_.slotStatus.clear();
        prompts_.clear();
        // Device information has its own entry point; Read and Program both go through
        // readOrProgram with the operation.
        if (c.operation == TransferOperation::DeviceInfo)
            flow_.readDeviceInfo();
        else
            flow_.readOrProgram(c.operation);
        if (c.told < 0) {
            EXPECT_TRUE(prompts_.shown.empty());
        } else {
            // A refusal shows exactly one message. Every refusal except kNoCodesAssigned also
            // carries the notice caption.
            ASSERT_EQ(prompts_.messages().size(), 1u);
            EXPECT_EQ(prompts_.messages()[0], text(c.told));
            if (c.told != core::msg::kNoCodesAssigned)
                EXPECT_EQ(prompts_.shown[0].caption, text(core::msg::kNoticeCaption));
        }
        // Nothing was started: the slot panel never said Reading or Programming.
        EXPECT_EQ(view_.slotStatus, "");
        // The transfer dialog stayed hidden, so no case waits for a programmer.
        EXPECT_FALSE(transfers_.dialog().isVisible());
    }
}

TEST_F(ReadProgramControllerTest, WhatTheDialogIsGiven) {
    // A Read after slots edited by hand asks first; No leaves the dialog alone.
    ASSERT_TRUE(fixtures::FillEveryCodeKey(project(), run_.context().engine().ProtocolLib));
    // Slot 0 marked as edited by hand is what makes a Read ask before it overwrites the slot.
    project().SlotState[0] = core::kSlotEdited;
    prompts_.answer(PromptAnswer::No);
    // Answered No, prepareTransfer returns false after one question and leaves the slot status
    // empty.
    EXPECT_FALSE(flow_.prepareTransfer(TransferOperation::ReadBack));
    EXPECT_EQ(prompts_.questions().size(), 1u);
    EXPECT_EQ(view_.slotStatus, "");

    prompts_.answer(PromptAnswer::Yes);
    // Answered Yes, the slot panel shows the Reading text and the chain records ReadBack as
    // prepared.
    ASSERT_TRUE(flow_.prepareTransfer(TransferOperation::ReadBack));
    EXPECT_EQ(view_.slotStatus, text(core::msg::kStatusReading));
    EXPECT_EQ(transfers_.prepared(), TransferOperation::ReadBack);

    // A Program carries the built image.
    view_.status = "an older result";
    ASSERT_TRUE(flow_.prepareTransfer(TransferOperation::Program));
    EXPECT_EQ(view_.slotStatus, text(core::msg::kStatusProgramming));
    EXPECT_EQ(view_.status, "");
    EXPECT_EQ(transfers_.prepared(), TransferOperation::Program);
    // With every code key filled, the program image is built and is not empty.
    const std::optional<engine::ByteArray> image = flow_.buildProgramImage();
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->empty());

    // Anything else is no Read or Program.
    EXPECT_FALSE(flow_.prepareTransfer(TransferOperation::DeviceInfo));
}

} // namespace
