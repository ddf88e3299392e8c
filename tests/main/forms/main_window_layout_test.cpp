// The main window's grid areas as a person sees them: after model switches and when the window grows.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "core/ModelStore.h"
#include "main/controllers/ModelSwitch.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/forms/ModelSelectorDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ir::main;
using ir::main::forms::MainWindow;

namespace {

constexpr std::int64_t kSpecial = 0x0402;  // upper and lower grid
constexpr std::int64_t kTv = 0x0101;       // upper grid only
constexpr std::int64_t kLearnAll = 0x0301; // lower grid only
constexpr std::int64_t kT5 = 0x0501;

class MainWindowLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override { ir::main::test::LoadRun(run_.context(), app_.path()); }
    void TearDown() override { run_.end(); }
    ir::main::test::TestRun run_;
    ir::main::test::AppCopy app_;
    ir::fakes::FakePrompts prompts_;
};

// Rows of the table that are on screen.
int VisibleRows(const QTableView* table) {
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    return table->viewport()->height() / std::max(rowHeight, 1);
}

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The model chooser as the menu calls it, loading in whichever family holds the model.
void Switch(ir::app::AppContext& context, MainWindow& window, ir::fakes::FakePrompts& prompts,
            std::int64_t modelId) {
    prompts.answerDialog([modelId](QDialog& shown) {
        auto* selector = qobject_cast<ir::main::forms::ModelSelectorDialog*>(&shown);
        if (selector == nullptr) return false;
        selector->selectModelById(static_cast<std::uint16_t>(modelId));
        return true;
    });
    ir::core::ModelRecords records;
    context.models().LoadModelFile(records);
    context.core().UsbMode = ir::core::FindModelIn(records, modelId, false, 0) >= 0 ? 0 : 1;
    window.modelSwitch().chooseModel();
    ASSERT_EQ(context.project().CurrCodeInfo.ModelId, modelId) << window.lastLoadError();
    Settle();
}

} // namespace

// The lower grid keeps rows to show after every switch, whatever the model before it showed.
TEST_F(MainWindowLayoutTest, TheLowerGridKeepsItsRowsAcrossModelSwitches) {
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    window.resize(1280, 800);
    window.show();
    const std::int64_t before[] = {kSpecial, kTv, kT5, kLearnAll, kSpecial, kSpecial};
    for (std::int64_t previous : before) {
        SCOPED_TRACE(previous);
        Switch(run_.context(), window, prompts_, previous);
        Switch(run_.context(), window, prompts_, kSpecial);
        ASSERT_TRUE(window.findChild<QWidget*>(QStringLiteral("pnlPage2"))->isVisible());
        ASSERT_TRUE(window.findChild<QWidget*>(QStringLiteral("pnlPage1"))->isVisible());
        EXPECT_GE(VisibleRows(window.lowerGrid()->table()), 4);
        EXPECT_GE(VisibleRows(window.upperGrid()->table()), 4);
    }
}

// Both grids take a share of the room a larger window gives.
TEST_F(MainWindowLayoutTest, BothGridsGrowWithTheWindow) {
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    window.resize(1024, 640);
    window.show();
    Switch(run_.context(), window, prompts_, kSpecial);
    const int upper = window.upperGrid()->table()->viewport()->height();
    const int lower = window.lowerGrid()->table()->viewport()->height();
    window.resize(1600, 1200);
    Settle();
    EXPECT_GT(window.upperGrid()->table()->viewport()->height(), upper + 100);
    EXPECT_GT(window.lowerGrid()->table()->viewport()->height(), lower + 100);
}
