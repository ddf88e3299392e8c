// Steps typed into the macro grid reach the remote: over every shipped model with macro keys, each
// editable step gets a code in the grid and the remote is programmed through the simulated
// programmer. The learning grid behind the macro grid shows the same slot and must not write its
// stale rows over the steps on the way.

#include "SimDriving.h"
#include "SimWindowRun.h"
#include "core/SlotEditing.h"
#include "device/link/DeviceManager.h"
#include "device/link/SteadyLinkClock.h"
#include "fixtures/ModelIdPoke.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/models/MacroGridModel.h"
#include "mkdata/ModelSource.h"
#include "mkdata/SourceDocument.h"
#include "sim_support/SimProcess.h"

#include <QTabBar>
#include <QTableWidget>
#include <filesystem>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using ir::main::forms::MacroGridWidget;
using ir::main::forms::MainWindow;

namespace fs = std::filesystem;

namespace {

constexpr double kTimeScale = 0.25;

std::vector<std::uint16_t> ShippedModelIds() {
    std::vector<std::uint16_t> ids;
    for (const auto& entry : fs::directory_iterator(fs::path(IR_DATA_SRC_DIR) / "models"))
        if (entry.path().extension() == ".model")
            ids.push_back(static_cast<std::uint16_t>(
                mkdata::ReadModelSource(mkdata::ReadSourceFile(entry.path().string()), entry.path().string())
                    .modelId));
    return ids;
}

struct TypedStep {
    std::int32_t tab;
    std::int32_t row;
    std::int32_t slotKey;
};

class MacroWriteBackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run_.startProgrammer());
        ASSERT_TRUE(run_.devices().manager().Connected());
        run_.makeWindow();
        window_->show();
    }
    void TearDown() override { run_.end(); }
    MacroGridWidget* grid() const { return window_->macroGrid(); }
    // Loads model id in the programmer family it belongs to; true when it has a macro grid (the
    // programmer then holds a remote of that model).
    bool loadMacroModel(std::uint16_t id) {
        bool loaded = false;
        for (const std::uint8_t family : {0, 1}) {
            run_.context().core().UsbMode = family;
            if ((loaded = window_->selectModel(id, true, false))) break;
        }
        EXPECT_TRUE(loaded) << window_->lastLoadError();
        if (!loaded || grid() == nullptr) return false;
        EXPECT_EQ(run_.context().core().UsbMode, 0) << "the simulated programmer is a USB one";
        EXPECT_EQ(sim_.Command(fixtures::ModelIdPoke(id)), "ok");
        return true;
    }
    const core::SlotKey& step(std::int32_t slotKey) const {
        return run_.context().project().CurrCodeInfo.SlotKeys[MacroGridModel::kSlot]
                                                             [static_cast<std::size_t>(slotKey)];
    }
    // Every editable step of every tab gets PID0051 with the parameter 12, typed into the grid.
    std::vector<TypedStep> typeEveryStep() {
        std::vector<TypedStep> typed;
        for (std::int32_t t = 0; t < grid()->tabs()->count(); ++t) {
            grid()->tabs()->setCurrentIndex(t);
            for (std::int32_t r = 1; r <= kMacroStepCount; ++r) {
                const MacroGridRow& row = grid()->model().row(r);
                if (!row.editable || row.slotKey < 0) continue;
                grid()->grid()->item(r - 1, kMacColProtocol)->setText(QStringLiteral("0051"));
                grid()->grid()->item(r - 1, kMacColFirstParam)->setText(QStringLiteral("12"));
                typed.push_back({t, r, grid()->model().row(r).slotKey});
            }
        }
        return typed;
    }
    void expectSteps(const std::vector<TypedStep>& typed, const char* when) const {
        for (const TypedStep& s : typed) {
            SCOPED_TRACE(std::string(when) + ": tab " + std::to_string(s.tab) + " step " +
                         std::to_string(s.row));
            EXPECT_EQ(step(s.slotKey).ProtocolId, "PID0051");
            EXPECT_EQ(step(s.slotKey).Params[0], 0x12);
        }
    }

    test::SimWindowRun run_{kTimeScale};
    device::testing::SimProcess& sim_ = run_.sim;
    std::unique_ptr<MainWindow>& window_ = run_.window;
    std::vector<std::string> messages() const { return run_.prompts.captioned(); }
};

// Program (F9) writes back only the grids on show: the steps typed into the macro grid are what
// the image is built from.
TEST_F(MacroWriteBackTest, EveryTypedStepIsProgrammed) {
    std::int32_t macroModels = 0;
    for (const std::uint16_t id : ShippedModelIds()) {
        if (!loadMacroModel(id)) continue;
        ++macroModels;
        SCOPED_TRACE("model " + std::to_string(id));
        const std::vector<TypedStep> typed = typeEveryStep();
        ASSERT_FALSE(typed.empty());
        window_->readProgram().readOrProgram(ir::device::TransferOperation::Program);
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        expectSteps(typed, "programmed");
        run_.prompts.clear();
    }
    EXPECT_GT(macroModels, 0);
}

TEST_F(MacroWriteBackTest, EveryProgrammedStepIsReadBack) {
    for (const std::uint16_t id : ShippedModelIds()) {
        if (!loadMacroModel(id)) continue;
        SCOPED_TRACE("model " + std::to_string(id));
        const std::vector<TypedStep> typed = typeEveryStep();
        window_->readProgram().readOrProgram(ir::device::TransferOperation::Program);
        core::ClearAllSlots(run_.context().project().CurrCodeInfo);
        run_.context().core().AutoIdentify = true;
        window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
        EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
        expectSteps(typed, "read back");
        run_.prompts.clear();
    }
}

} // namespace
