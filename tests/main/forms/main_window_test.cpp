// The main window over the shipped data set: model loading, picture clicks, tabs, the close question.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "core/HotSpotMap.h"
#include "core/ModelStore.h"
#include "device/transfer/TransferState.h"
#include "main/controllers/ModelSwitch.h"
#include "main/controllers/ProjectFiles.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/forms/ModelSelectorDialog.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/models/PictureClick.h"
#include "main/models/SlotCodeSources.h"
#include "mkdata/ModelSource.h"
#include "mkdata/RemoteLayout.h"
#include "mkdata/SourceDocument.h"

#include <QCloseEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir::main;
using ir::core::forms::PromptAnswer;
using ir::fakes::FakePrompts;
using ir::main::forms::MainWindow;
using ir::main::test::AppCopy;

namespace fs = std::filesystem;

namespace {

std::vector<ir::mkdata::ModelDesign> shippedDesigns() {
    std::vector<ir::mkdata::ModelDesign> designs;
    for (const auto& item : fs::directory_iterator(fs::path(IR_DATA_SRC_DIR) / "models")) {
        if (item.path().extension() != ".model") continue;
        designs.push_back(ir::mkdata::ReadModelSource(ir::mkdata::ReadSourceFile(item.path().string()),
                                                      item.path().string()));
    }
    return designs;
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ir::main::test::LoadRun(run_.context(), app_.path()); }
    void TearDown() override { run_.end(); }
    ir::main::test::TestRun run_;
    AppCopy app_;
};

// "save" or "open" for each file dialog shown.
std::vector<std::string> fileDialogs(const FakePrompts& prompts) {
    std::vector<std::string> kinds;
    for (const FakePrompts::Shown& s : prompts.shown)
        if (s.kind == FakePrompts::Kind::File) kinds.push_back(s.caption);
    return kinds;
}

std::uint8_t familyThatLoads(const ir::core::ModelStore& models, const ir::mkdata::ModelDesign& design) {
    ir::core::ModelRecords records;
    models.LoadModelFile(records);
    return ir::core::FindModelIn(records, design.modelId, false, 0) >= 0 ? 0 : 1;
}

} // namespace

// Every button drawn on every shipped picture, clicked at its centre, selects the row of that key.
TEST_F(MainWindowTest, ClickingEachDrawnKeySelectsItsRow) {
    const auto designs = shippedDesigns();
    ASSERT_FALSE(designs.empty());
    MainWindow window(run_.context(), run_.devices());
    window.show();
    for (const auto& design : designs) {
        SCOPED_TRACE(design.name);
        run_.context().core().UsbMode = familyThatLoads(run_.context().models(), design);
        ASSERT_TRUE(window.selectModel(design.modelId, true, false)) << window.lastLoadError();
        forms::RemotePictureWidget* picture = window.picture();
        picture->setShiftState(false);
        const ir::core::Project& project = run_.context().project().CurrCodeInfo;
        const ir::mkdata::RemoteLayout layout = ir::mkdata::LayOutRemote(design);
        const auto entries = design.entries();
        std::size_t clicked = 0;
        for (const auto& button : layout.buttons) {
            const ir::mkdata::KeyDesign& key = *button.key;
            if (key.role != ir::mkdata::ButtonRole::Key || key.hidden || key.emptyEntry) continue;
            // A split model's second half has no buttons of its own.
            const QPoint centre(button.box.left + button.box.width() / 2,
                                button.box.top + button.box.height() / 2);
            QTest::mouseMove(picture, centre);
            QTest::mouseClick(picture, Qt::LeftButton, {}, centre);
            const ir::core::HotSpotRegion* spot = picture->model().selectedSpot();
            ASSERT_NE(spot, nullptr) << key.name;
            ASSERT_EQ(spot->hint, key.name);
            ++clicked;
            if (spot->kind == kRegionKey) {
                const int row = window.upperGrid()->currentRow();
                ASSERT_GE(row, 0) << key.name;
                const auto k = static_cast<std::size_t>(
                    window.upperGrid()->model().rowKeys()[static_cast<std::size_t>(row)]);
                EXPECT_EQ(project.Keys[k].Name, key.name);
            } else if (window.macroGrid() != nullptr) {
                EXPECT_EQ(window.macroGrid()->currentTab(), spot->keyIdx - 1) << key.name;
            } else {
                const int row = window.lowerGrid()->currentRow();
                ASSERT_GE(row, 0) << key.name;
                const auto k = static_cast<std::size_t>(
                    window.lowerGrid()->model().rowKeys()[static_cast<std::size_t>(row)]);
                EXPECT_EQ(project.Keys[k].Name, key.name);
            }
        }
        EXPECT_GT(clicked, 0u);
    }
}

TEST_F(MainWindowTest, ADamagedHotSpotMapLeavesThePreviousModelLoaded) {
    MainWindow window(run_.context(), run_.devices());
    ASSERT_TRUE(window.selectModel(0x0101, true, false)) << window.lastLoadError();
    const ir::core::Project before = run_.context().project().CurrCodeInfo;
    const auto regionsBefore = window.picture()->model().regions();
    const auto map = app_.path() / "data" / ir::core::HotSpotMapFileName(0x0102);
    fs::resize_file(map, fs::file_size(map) - 5);
    EXPECT_FALSE(window.selectModel(0x0102, true, false));
    // Named in full, with what became of the load, in the program's language.
    EXPECT_NE(window.lastLoadError().find(map.string() + " of the model "), std::string::npos)
        << window.lastLoadError();
    EXPECT_NE(window.lastLoadError().find("the model loaded before stays"), std::string::npos)
        << window.lastLoadError();
    EXPECT_TRUE(run_.context().project().CurrCodeInfo == before);
    EXPECT_EQ(window.picture()->model().regions(), regionsBefore);
}

// At start there is no model to keep: the model comes up without the key areas of its picture,
// and the damage is told once.
TEST_F(MainWindowTest, AtStartADamagedHotSpotMapLoadsTheModelWithoutIt) {
    const auto map = app_.path() / "data" / ir::core::HotSpotMapFileName(0x0102);
    fs::resize_file(map, fs::file_size(map) - 5);
    const auto damaged = fs::file_size(map);
    FakePrompts prompts;
    MainWindow window(run_.context(), run_.devices(), &prompts);
    window.startUp(0x0102, false);
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, 0x0102);
    EXPECT_FALSE(run_.context().project().CurrCodeInfo.Keys.empty());
    EXPECT_TRUE(window.picture()->model().regions().empty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, "File Error");
    EXPECT_NE(prompts.shown[0].text.find(map.string() + " of the model "), std::string::npos)
        << prompts.shown[0].text;
    EXPECT_NE(prompts.shown[0].text.find("loaded without it"), std::string::npos) << prompts.shown[0].text;
    EXPECT_EQ(fs::file_size(map), damaged);
    // A later change to a model whose map is sound brings its key areas.
    ASSERT_TRUE(window.selectModel(0x0101, true, false)) << window.lastLoadError();
    EXPECT_FALSE(window.picture()->model().regions().empty());
    EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(MainWindowTest, LoadingSetsTabsSlotsAndTheLearningBase) {
    MainWindow window(run_.context(), run_.devices());
    run_.context().core().LearnBaseAddress = 0;
    ASSERT_TRUE(window.selectModel(0x0102, true, false)) << window.lastLoadError();
    const auto& project = run_.context().project().CurrCodeInfo;
    ASSERT_EQ(project.TabCount, 2);
    EXPECT_EQ(project.SlotName[1], "LEARN");
    EXPECT_EQ(project.SlotName[3], "LEARN");
    window.setCurrentTab(1);
    EXPECT_EQ(window.upperGrid()->slot(), 2);
    EXPECT_EQ(window.lowerGrid()->slot(), 3);
    ASSERT_TRUE(window.selectModel(0x0301, true, false)) << window.lastLoadError(); // every key learnable
    EXPECT_EQ(run_.context().core().LearnBaseAddress, 0x700);
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("pnlPage1"))->isHidden());
    // A model the file does not hold changes nothing.
    EXPECT_FALSE(window.selectModel(0x7777, true, false));
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, 0x0301);
}

// A factory code set taken into a slot (nothing typed by hand), as the code chooser places one.
void takeFactoryCodeSet(ir::app::AppContext& context) {
    ir::core::Project& project = context.project().CurrCodeInfo;
    WholeCodeSet code;
    for (std::size_t k = 0; k < 3; ++k) {
        ir::core::CodeKey key;
        key.Name = project.Keys[k].Name;
        key.LibIndex = 0;
        key.Params = {static_cast<std::int64_t>(k + 1), 0, 0, 0, 0, 0, 0, 0};
        code.keys.push_back(key);
    }
    code.brand = "Sony";
    code.codeName = "T0321";
    code.codeNo = 321;
    code.factory = true;
    ASSERT_TRUE(takeWholeCodeSet(project, 0, code, context.keyNames(), context.engine().ProtocolLib));
    ASSERT_NE(project.SlotState[0], ir::core::kSlotEdited);
}

// Every change a Save would keep asks before the window closes: Yes saves (asking for a name when
// the project has none), No closes without saving, Cancel stays.
TEST_F(MainWindowTest, ClosingAsksToSaveWhatASaveWouldKeep) {
    struct Case {
        const char* what;
        PromptAnswer answer;
        bool named; // the save dialog gives a name (else it is cancelled)
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {"Yes and a name", PromptAnswer::Yes, true, true, true},
        {"Yes and the save dialog cancelled", PromptAnswer::Yes, false, false, false},
        {"No", PromptAnswer::No, true, true, false},
        {"Cancel", PromptAnswer::Cancel, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = app_.path() / "closing";
        fs::remove(fs::path(file) += ".irp");
        FakePrompts prompts;
        prompts.standingAnswer = c.answer;
        if (c.named) prompts.standingFile = file;
        MainWindow window(run_.context(), run_.devices(), &prompts);
        ASSERT_TRUE(window.selectModel(0x0101, true, false));
        // A model just loaded holds nothing to save.
        EXPECT_TRUE(window.projectFiles().confirmClose());
        EXPECT_TRUE(prompts.shown.empty());
        takeFactoryCodeSet(run_.context());
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
        EXPECT_EQ(prompts.questions().size(), 1u);
        // A name is asked for with the save dialog, and only after Yes.
        const std::vector<std::string> dialogs = fileDialogs(prompts);
        EXPECT_EQ(dialogs, c.answer == PromptAnswer::Yes ? std::vector<std::string>{"save"}
                                                         : std::vector<std::string>{});
        EXPECT_TRUE(prompts.messages().empty()) << ::testing::PrintToString(prompts.messages());
        EXPECT_EQ(event.isAccepted(), c.closes);
        EXPECT_EQ(fs::exists(fs::path(file) += ".irp"), c.written);
    }
}

// Once saved or opened, the project closes without a question until it changes again; then Yes
// saves under the name it has, without asking for one.
TEST_F(MainWindowTest, ASavedProjectClosesQuietlyAndSavesAgainUnderItsName) {
    const fs::path file = app_.path() / "kept.irp";
    FakePrompts prompts;
    prompts.standingAnswer = PromptAnswer::Yes;
    prompts.standingFile = file;
    MainWindow window(run_.context(), run_.devices(), &prompts);
    ASSERT_TRUE(window.selectModel(0x0101, true, false));
    const auto asked = [&prompts] { return prompts.questions().size(); };
    const auto named = [&prompts] { return fileDialogs(prompts).size(); };
    takeFactoryCodeSet(run_.context());
    window.projectFiles().saveProject();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(named(), 1u);
    EXPECT_TRUE(window.projectFiles().confirmClose());
    EXPECT_EQ(asked(), 0u);

    // A key learned or moved afterwards: asked, and saved to kept.irp again.
    auto& project = run_.context().project().CurrCodeInfo;
    std::swap(project.SlotKeys[0][0], project.SlotKeys[0][5]);
    EXPECT_TRUE(window.projectFiles().confirmClose());
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(named(), 1u);
    EXPECT_TRUE(window.projectFiles().confirmClose());
    EXPECT_EQ(asked(), 1u);

    // An opened project is its file's: nothing to save until it changes.
    ASSERT_TRUE(window.selectModel(0x0101, true, false));
    window.projectFiles().openProject();
    EXPECT_EQ(named(), 2u);
    EXPECT_TRUE(window.projectFiles().confirmClose());
    EXPECT_EQ(asked(), 1u);
}

TEST_F(MainWindowTest, ModelSelectorPicksTheCurrentModelAndLoadsTheChoice) {
    FakePrompts prompts;
    MainWindow window(run_.context(), run_.devices(), &prompts);
    ASSERT_TRUE(window.selectModel(0x0102, true, false));
    {
        forms::ModelSelectorDialog dialog(run_.context().core(), run_.context().models());
        dialog.selectModelById(0x0102);
        EXPECT_EQ(dialog.chosenModelId(), 0x0102);
        dialog.selectModelById(0x7777); // not listed: the row stays
        EXPECT_EQ(dialog.chosenModelId(), 0x0102);
    }
    prompts.answerDialog([](QDialog& shown) {
        auto* selector = qobject_cast<forms::ModelSelectorDialog*>(&shown);
        if (selector == nullptr) return false;
        EXPECT_EQ(selector->chosenModelId(), 0x0102);
        selector->selectModelById(0x0401);
        return true;
    });
    window.modelSwitch().chooseModel();
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, 0x0401);
    EXPECT_TRUE(window.macroGrid() != nullptr);
}

TEST_F(MainWindowTest, AWakeBringsTheWindowBack) {
    MainWindow window(run_.context(), run_.devices());
    window.show();
    window.showMinimized();
    window.bringToFront();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

// A read remote whose model the file does not hold is named, and nothing else is loaded in its place.
TEST_F(MainWindowTest, AReadModelTheFileLacksIsNamedNotReplaced) {
    FakePrompts prompts;
    MainWindow window(run_.context(), run_.devices(), &prompts);
    ASSERT_TRUE(window.selectModel(0x0102, true, false));
    // The transfer shows why and ends the Read failed; the window itself shows nothing.
    const ir::device::TransferModelFacts lacking = window.modelSwitch().loadModelForRead(0x0999);
    EXPECT_NE(lacking.loadFailure.find("0999"), std::string::npos) << lacking.loadFailure;
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, 0x0102);
    const ir::device::TransferModelFacts facts = window.modelSwitch().loadModelForRead(0x0301);
    EXPECT_EQ(facts.loadFailure, "");
    EXPECT_EQ(facts.tabCount, 1);
    EXPECT_EQ(facts.learnBaseAddress, 0x700);
    EXPECT_TRUE(prompts.shown.empty()) << ::testing::PrintToString(prompts.messages());
}

// The start reads config.ini [Config] before anything transfers: the reading of extra keys and
// the identification after a Read follow it from the first Read on, not from the first OK of the
// settings dialog.
TEST_F(MainWindowTest, TheStartTakesTheTransferSettingsFromConfigIni) {
    struct Case {
        const char* lines; // [Config] lines beside Model
        bool ignoreKeys;
        bool autoIdentify;
    } cases[] = {
        {"", false, false},
        {"IgnoreKey=0\nAutoIdentify=1\n", false, true},
        {"IgnoreKey=1\nAutoIdentify=0\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ofstream(app_.path() / "config.ini") << "[Config]\nModel=257\n" << c.lines;
        run_.context().transfer().IgnoreExtKeys = !c.ignoreKeys;
        run_.context().core().AutoIdentify = !c.autoIdentify;
        MainWindow window(run_.context(), run_.devices());
        window.startUp(257, false);
        EXPECT_EQ(run_.context().transfer().IgnoreExtKeys, c.ignoreKeys);
        EXPECT_EQ(run_.context().core().AutoIdentify, c.autoIdentify);
    }
}
