// The editors offscreen: the KeyID map dialog (Cancel undoes, a typed non-number is refused,
// "Print current cell" with "Only show left keys"), the code set editor (distinct shortcuts, the
// close question, learning a key from the simulated programmer), the tips viewer refusing
// remote resources and the uploaded-text editor's refused save.

#include "EditorWidgets.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/KeyIdMapStore.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidSocketBackend.h"
#include "device/link/SteadyLinkClock.h"
#include "engine/EngineState.h"
#include "library/forms/CodeEditorDialog.h"
#include "library/forms/KeyIdMapDialog.h"
#include "library/forms/ProtocolSelectorDialog.h"
#include "library/forms/TextEditorDialog.h"
#include "library/forms/TipsBrowser.h"
#include "library/forms/WaveformWidget.h"
#include "sim_support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir;
using ir::library::test::EditorWidgets;
using namespace ir::library::forms;
using ir::fakes::findChildNamed;

namespace {

// Drives the KeyID map dialog, the code set editor, the protocol selector, the tips browser and
// the uploaded-text editor offscreen, answering every question, file choice and nested dialog
// through FakePrompts and then checking what was recorded. Small builders make a fresh CoreState,
// a three-key project and a one-group name list for each test, so after Cancel a project can be
// compared with a new Model(). The code editor tests share one protocol library, loaded once per
// suite by CodeEditorTest. CodeEditorSaveTest adds a temporary program folder, so saves to the
// user database and to text files land there and are removed after each test.
core::CoreState Core() {
    core::CoreState core;
    core.AppPath = IR_APP_DIR;
    core.LangIndex = 1;
    return core;
}

// Builds the project the same way every time, because the Cancel test compares the edited project
// with a new Model() for equality.
core::Project Model() {
    core::Project p;
    p.ModelId = 0x0102;
    p.SlotCount = 2;
    p.SlotName = {"TV", "Learn"};
    for (const char* name : {"POWER", "VOL+", "VOL-"}) {
        core::ModelTableKey key;
        key.Name = name;
        key.Shown = 1;
        // Default key ids follow the push order, 1, 2 and 3, because Keys.size() is read before
        // each push.
        key.DefaultKeyId = static_cast<std::int16_t>(p.Keys.size() + 1);
        p.Keys.push_back(key);
    }
    return p;
}

// With names only at ids 1 and 5, the left list of the map dialog holds two rows, 1[POWER] and
// 5[MUTE], as the printing test expects.
core::KeyNameGroupList Groups() {
    core::KeyNameGroup g;
    g.GroupName = "TV";
    g.KeyNames[1] = "POWER";
    g.KeyNames[5] = "MUTE";
    return {g};
}

// Makes the cell current before changing its text, the way a user edit arrives. The item's text
// change is what the dialogs react to in the tests below: refusals, emptied cells and the modified
// state.
void Edit(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setCurrentCell(row, column);
    grid->item(row, column)->setText(text);
}

} // namespace

TEST(KeyIdMapDialog, CancelLeavesTheProjectAndOkAppliesTheEdits) {
    const auto core = Core();
    const auto groups = Groups();
    core::Project project = Model();
    {
        KeyIdMapDialog dialog(core, project, groups);
        fakes::FakePrompts prompts;
        dialog.setPrompts(prompts);
        auto* mapGrid = findChildNamed<QTableWidget>(dialog, "tsGrid1");
        Edit(mapGrid, 0, 4, QStringLiteral("9"));
        // A cell that does not parse as a number is refused with one message and left empty, while
        // the earlier "9" stays in its cell.
        Edit(mapGrid, 1, 4, QStringLiteral("nine"));
        EXPECT_EQ(prompts.messages().size(), 1u);
        EXPECT_TRUE(mapGrid->item(1, 4)->text().isEmpty());
        // The tick goes into tsGrid3 and Escape then rejects the dialog, so neither the edit nor
        // the tick may reach the project.
        findChildNamed<QTableWidget>(dialog, "tsGrid3")->item(0, 3)->setCheckState(Qt::Checked);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(project, Model());

    KeyIdMapDialog dialog(core, project, groups);
    auto* activeMapGrid = findChildNamed<QTableWidget>(dialog, "tsGrid3");
    // After OK, row 0, column 4 of tsGrid1 shows up as Keys[0].KeyIdMaps[0][1].
    Edit(findChildNamed<QTableWidget>(dialog, "tsGrid1"), 0, 4, QStringLiteral("9"));
    activeMapGrid->item(0, 3)->setCheckState(Qt::Checked);
    // Ticking column 5 on the same row clears the tick in column 3. After OK, KeyIdMap[0] holds 4.
    activeMapGrid->item(0, 5)->setCheckState(Qt::Checked);
    EXPECT_EQ(activeMapGrid->item(0, 3)->checkState(), Qt::Unchecked); // one tick per page
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    EXPECT_EQ(project.Keys[0].KeyIdMaps[0][1], 9);
    EXPECT_EQ(project.KeyIdMap[0], 4);
}

TEST(KeyIdMapDialog, PrintingACellRemovesItsKeyIdFromTheLeftList) {
    const auto core = Core();
    const auto groups = Groups();
    core::Project project = Model();
    KeyIdMapDialog dialog(core, project, groups);
    auto* mapGrid = findChildNamed<QTableWidget>(dialog, "tsGrid1");
    auto* sourceGrid = findChildNamed<QTableWidget>(dialog, "tsGrid2");
    auto* printCell = findChildNamed<QPushButton>(dialog, "Action1");
    // CheckBox2 is the "Only show left keys" option, which hides from tsGrid2 the key ids that the
    // current map already uses.
    findChildNamed<QCheckBox>(dialog, "CheckBox2")->setChecked(true);
    mapGrid->setCurrentCell(2, 4); // map 2
    ASSERT_EQ(sourceGrid->rowCount(), 2);
    // Print current cell stays disabled until a row in the left list is chosen.
    EXPECT_FALSE(printCell->isEnabled());
    sourceGrid->setCurrentCell(1, 0); // 5[MUTE]
    ASSERT_TRUE(printCell->isEnabled());
    printCell->click();
    EXPECT_EQ(mapGrid->item(2, 4)->text(), QStringLiteral("5"));
    // Once 5 is printed into map 2, only 1[POWER] is left in the list.
    ASSERT_EQ(sourceGrid->rowCount(), 1);
    EXPECT_EQ(sourceGrid->item(0, 0)->text(), QStringLiteral("1[POWER]"));
    mapGrid->setCurrentCell(2, 5); // map 3 still has 5
    EXPECT_EQ(sourceGrid->rowCount(), 2);
}

TEST(KeyIdMapDialog, ModelsWithMoreKeysThanARecordHoldsAreRefused) {
    const auto core = Core();
    core::Project big = Model();
    // Resizing to 114 keys is enough for canEdit to refuse; the added keys stay
    // default-constructed.
    big.Keys.resize(114);
    fakes::FakePrompts prompts;
    EXPECT_FALSE(KeyIdMapDialog::canEdit(core, big, prompts));
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The refusal message must contain the key count, 114 in this case.
    EXPECT_NE(prompts.messages().front().find("114"), std::string::npos) << prompts.messages().front();
    EXPECT_TRUE(KeyIdMapDialog::canEdit(core, Model(), prompts));
    // prompts.shown still holds only the refusal, so an accepted model shows nothing.
    EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST(KeyIdMapDialog, EditingRunsThroughThePromptsAndSavesOnlyAfterOk) {
    // The process id in the folder name keeps runs started at the same time from sharing files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("keyid_edit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    auto core = Core();
    core.AppPath = dir;
    const auto groups = Groups();
    const core::KeyIdMapStore store(dir);
    core::Project project = Model();
    fakes::FakePrompts prompts;

    // With no dialog answer set, FakePrompts closes the dialog without OK, so editKeyIdMaps
    // returns false and no map file is written.
    EXPECT_FALSE(editKeyIdMaps(core, project, groups, prompts)); // closed without OK
    EXPECT_FALSE(std::filesystem::exists(store.file()));

    // This answer plays the user: it types 9 into the first map cell and clicks OK, and reports
    // whether the dialog ended Accepted.
    prompts.answerDialog([](QDialog& dialog) {
        Edit(findChildNamed<QTableWidget>(dialog, "tsGrid1"), 0, 4, QStringLiteral("9"));
        findChildNamed<QPushButton>(dialog, "btnOk")->click();
        return dialog.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(editKeyIdMaps(core, project, groups, prompts));
    core::Project reloaded = Model();
    ASSERT_EQ(store.load(reloaded), core::KeyIdMapResult::Ok);
    EXPECT_EQ(reloaded.Keys[0].KeyIdMaps[0][1], 9);
    // Both calls so far opened the dialog through the prompts, which gives two dialog entries.
    EXPECT_EQ(prompts.texts(fakes::FakePrompts::Kind::Dialog).size(), 2u);
    EXPECT_TRUE(prompts.messages().empty());

    // Too many keys for a record: told, and the dialog never opens.
    core::Project big = Model();
    big.Keys.resize(114);
    prompts.clear();
    EXPECT_FALSE(editKeyIdMaps(core, big, groups, prompts));
    EXPECT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.texts(fakes::FakePrompts::Kind::Dialog).empty());
    std::filesystem::remove_all(dir);
}

namespace {

class CodeEditorTest : public ::testing::Test {
  protected:
    // The library is loaded once and shared by every test in this suite and in the
    // CodeEditorSaveTest suite derived from it. TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        engine_ = new engine::EngineState;
        ASSERT_EQ(engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib",
                                              engine_->ProtocolLib),
                  engine::LibraryLoadResult::Ok);
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    core::CodeKeys keys() const {
        // POWER gets NEC with parameters 1, 2 and 3. MUTE gets no LibIndex, and the tests below
        // treat it as a row without a protocol.
        core::CodeKeys k(2);
        k[0].Name = "POWER";
        k[0].KeyIndex = 1;
        k[0].LibIndex = engine::FindProtocolIn(engine_->ProtocolLib, "PID0051");
        k[0].Params = {1, 2, 3};
        k[1].Name = "MUTE";
        k[1].KeyIndex = 2;
        return k;
    }
    static engine::EngineState* engine_;
    core::CoreState core_ = Core();
    core::MessageReporter reporter_;
    fakes::FakePrompts prompts_;
};
engine::EngineState* CodeEditorTest::engine_ = nullptr;

} // namespace

TEST_F(CodeEditorTest, TheTwoSavesHaveDistinctShortcutsAndClosingAsks) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    // An empty record id with record index -1 loads an unsaved new set, so My Save starts disabled
    // while Save As is enabled.
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    EXPECT_NE(dialogUi.actMySave->shortcut(), dialogUi.actvSaveRawFile->shortcut());
    EXPECT_FALSE(dialogUi.actMySave->shortcut().isEmpty());
    EXPECT_FALSE(dialogUi.actvSaveRawFile->shortcut().isEmpty());
    EXPECT_FALSE(dialogUi.actMySave->isEnabled());
    EXPECT_TRUE(dialogUi.actvMySaveAs->isEnabled());
    // Learning needs the device bridge, and this dialog is built with nullptr in its place.
    EXPECT_FALSE(dialogUi.actSetLearning->isEnabled()); // no programmer

    // Every question is answered Cancel from here on.
    prompts_.standingAnswer = core::forms::PromptAnswer::Cancel;
    dialog.show();
    // Editing a name, even on a row without a protocol, marks the set modified and enables My
    // Save.
    Edit(dialogUi.keyGrid, 1, 2, QStringLiteral("MUTE2")); // a row without protocol
    EXPECT_TRUE(dialogUi.actMySave->isEnabled());
    QTest::keyClick(dialogUi.keyGrid, Qt::Key_Escape);
    dialog.close();
    // Escape in the grid and close() each ask once, which makes two questions. Cancel keeps the
    // dialog open.
    EXPECT_EQ(prompts_.questions().size(), 2u);
    EXPECT_TRUE(dialog.isVisible());
    // No means discard, so the next close goes through.
    prompts_.standingAnswer = core::forms::PromptAnswer::No;
    EXPECT_TRUE(dialog.close());
}

TEST_F(CodeEditorTest, ANonHexCodeCellIsEmptiedWithAMessage) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    // Column 5 holds the second parameter, since parameters start at column 4.
    Edit(dialogUi.keyGrid, 0, 5, QStringLiteral("zz"));
    EXPECT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(dialogUi.keyGrid->item(0, 5)->text(), QString());
    // Parameter 1 appears as two hex digits, "01".
    EXPECT_EQ(dialogUi.keyGrid->item(0, 4)->text(), QStringLiteral("01"));
    EXPECT_FALSE(dialogUi.keyGrid->isColumnHidden(6));
    // NEC has three parameters, so columns 4 to 6 are shown and column 7 is hidden.
    EXPECT_TRUE(dialogUi.keyGrid->isColumnHidden(7)); // NEC has three parameters
}

TEST_F(CodeEditorTest, TheProtocolSelectorOpensOnTheRowsCodeAndSetsTheRowsProtocol) {
    const std::int32_t rc5 = engine::FindProtocolIn(engine_->ProtocolLib, "PID0045");
    ASSERT_GE(rc5, 0);
    // What the selector opened on (its current protocol and preview values), then RC5 chosen.
    std::vector<std::pair<std::optional<std::int32_t>, std::string>> asked;
    // Every dialog opened through the prompts passes through this handler, and any dialog other
    // than the protocol selector is declined. For the selector, it records the protocol and
    // preview code the selector opened on, then searches for PID0045, takes the first row and
    // confirms with Button1.
    prompts_.standingDialog = [&asked](QDialog& shown) {
        auto* selector = qobject_cast<ProtocolSelectorDialog*>(&shown);
        if (selector == nullptr) return false;
        asked.emplace_back(selector->model().currentProtocol(), selector->preview()->model().codeValueText());
        selector->searchEdit()->setText(QStringLiteral("PID0045"));
        selector->grid()->setCurrentCell(0, 1);
        fakes::findChildNamed<QPushButton>(*selector, "Button1")->click();
        return selector->result() == QDialog::Accepted;
    };
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    dialogUi.keyGrid->setCurrentCell(0, 3);
    dialogUi.actProtocol->trigger();
    dialogUi.keyGrid->setCurrentCell(1, 3);
    dialogUi.actProtocol->trigger();
    EXPECT_EQ(dialogUi.keyGrid->item(1, 3)->text(), QStringLiteral("PID0045"));
    EXPECT_TRUE(dialog.model().modified());
    const std::int32_t nec = engine::FindProtocolIn(engine_->ProtocolLib, "PID0051");
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_EQ(asked[0].first, std::optional<std::int32_t>(nec));
    // rfind with position 0 tests for a prefix, so the preview must start with POWER's parameters.
    EXPECT_EQ(asked[0].second.rfind("01 02 03", 0), 0U) << asked[0].second;
    EXPECT_NE(asked[1].first, std::optional<std::int32_t>(nec)); // a row without a protocol
}

TEST_F(CodeEditorTest, LearnsAKeyFromTheProgrammerAndMovesToTheNextRow) {
    device::testing::SimProcess sim;
    std::string error;
    // The Start arguments are passed through to the simulated programmer as given; error receives
    // the reason if it fails to start.
    ASSERT_TRUE(sim.Start(100, 0.25, {"--hid", "3"}, error)) << error;
    device::SteadyLinkClock clock(0.25);
    device::HidLinkParts parts;
    parts.hid = std::make_unique<device::HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    // No serial ports are listed, so the HID socket to the simulator is the only way to reach the
    // device.
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.clock = &clock;
    device::DeviceManager link(std::move(parts));
    device::DeviceLinkBridge bridge(link);
    link.SetWorkModeDevices(0xFF);
    ASSERT_TRUE(link.Connected());

    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, &bridge);
    const EditorWidgets dialogUi(dialog);
    auto k = keys();
    // Row 0 starts without a protocol, so the protocol shown after learning can only come from the
    // learned signal.
    k[0].LibIndex = -1;
    dialog.load("TV", "Acme", "X1", "", k, -1);
    dialogUi.keyGrid->setCurrentCell(0, 1);
    ASSERT_TRUE(dialogUi.actSetLearning->isEnabled());
    dialogUi.actSetLearning->setChecked(true);
    // Checking the action claims learning on the bridge before the device confirms it. The wait
    // below polls the simulator's status for up to 10 seconds.
    ASSERT_TRUE(bridge.isLearningClaimed());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim.Command("status").find(" learning=1") != std::string::npos; }, 10000));

    // NEC: device 0x04, subdevice 0xFB, command 0x08 and its inverse, LSB first, 564 us units.
    std::string line = "learn 38000 9024 4512";
    // Each bit becomes a 564 mark followed by a 1692 space for a 1 and a 564 space for a 0. For
    // example, 0x04 gives two "564 564" pairs, then "564 1692", then five more "564 564". The four
    // bytes make 32 pairs in all.
    for (const std::uint8_t byte : {0x04, 0xFB, 0x08, 0xF7})
        for (int bit = 0; bit < 8; ++bit)
            line += (byte >> bit) & 1 ? " 564 1692" : " 564 564";
    // A final mark ends the last bit's space.
    line += " 564";
    ASSERT_EQ(sim.Command(line).rfind("ok", 0), 0u);
    // A learned key moves the editor to the next row, so row 1 becoming current shows that row 0
    // has been filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogUi.keyGrid->currentRow() == 1; }, 20000));
    EXPECT_EQ(dialogUi.keyGrid->item(0, 3)->text(), QStringLiteral("PID0051"));
    EXPECT_EQ(dialogUi.keyGrid->item(0, 4)->text(), QStringLiteral("04"));
    // Column 6 holds the third parameter, the command byte 08.
    EXPECT_EQ(dialogUi.keyGrid->item(0, 6)->text(), QStringLiteral("08"));
    EXPECT_TRUE(dialogUi.actMySave->isEnabled());

    dialog.model().stored(0, "1", {}); // nothing left to ask about
    dialog.close();
    // Closing the dialog ends learning both on the bridge and on the device link.
    EXPECT_FALSE(bridge.isLearningClaimed()); // closing ends learning
    EXPECT_FALSE(link.Learning());
}

TEST(TipsBrowser, LoadsOnlyWhatThePageCarries) {
    TipsBrowser browser;
    browser.setHtml(QStringLiteral(
        "<p>Tip</p><img src=\"http://example.invalid/a.png\">"
        "<img src=\"file:///etc/hostname\">"
        "<img src=\"data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==\">"));
    // grab() renders the page, which is what makes the browser ask for its images.
    browser.grab();
    // The http and file images are both refused, while the data: image carried in the page is not
    // listed.
    EXPECT_EQ(browser.refused(), (QStringList{QStringLiteral("http://example.invalid/a.png"),
                                              QStringLiteral("file:///etc/hostname")}));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Tip")));
}

TEST(TextEditorDialog, EmptyTextIsNotSentAndARefusalIsShown) {
    auto core = Core();
    core::FactoryDb factoryDb;
    web::BackgroundJobs jobs;
    web::WebState web;
    web.attach(core, factoryDb, jobs);
    TextEditorDialog dialog(web);
    dialog.uploadId = 42;
    fakes::FakePrompts prompts;
    dialog.setPrompts(prompts);
    std::vector<std::pair<std::int64_t, std::string>> sent;
    // This sender stands in for the upload. It accepts text that contains OK; otherwise it
    // replaces the text with "Forbidden" and returns false, and the dialog must show that text as
    // its message.
    dialog.setSender([&sent](std::int64_t id, std::string& text) {
        sent.emplace_back(id, text);
        if (text.find("OK") != std::string::npos) return true;
        text = "Forbidden";
        return false;
    });
    // Empty text is refused before the sender runs, so sent stays empty.
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(prompts.messages().back(), "can not be empty!");
    EXPECT_TRUE(sent.empty());
    dialog.setText(QStringLiteral("BAD"));
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(prompts.messages().back(), "Forbidden");
    dialog.setText(QStringLiteral("OK"));
    EXPECT_TRUE(dialog.save());
    // Only BAD and OK reached the sender, both under upload id 42.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().first, 42);
    EXPECT_NE(prompts.messages().back(), "Forbidden");
}

namespace {

// A program folder of its own for the saves.
class CodeEditorSaveTest : public CodeEditorTest {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("code_editor_save_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        // The language texts, so that messages can be told apart.
        std::filesystem::copy_file(std::filesystem::path(IR_APP_DIR) / "data" / "Language.ini",
                                   dir_ / "data" / "Language.ini");
        // Pointing AppPath here makes the user database and its messages come from this folder.
        core_.AppPath = dir_;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

} // namespace

TEST_F(CodeEditorSaveTest, SavedValuesComeBackAsTypedAndARepeatedSetAsksFirst) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    Edit(dialogUi.keyGrid, 0, 5, QStringLiteral("FB"));
    // The first save into an empty database becomes record 0, and My Save is disabled again
    // afterwards.
    ASSERT_TRUE(dialog.saveIntoDatabase(false));
    EXPECT_EQ(dialog.model().recordIndex(), 0);
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral("[Acme X1 M1]")))
        << dialog.windowTitle().toStdString();
    EXPECT_FALSE(dialogUi.actMySave->isEnabled());

    core::UserDatabase db(dir_ / "data" / "MyDatabase.dat", engine_->ProtocolLib, reporter_);
    core::UserCodeSets items;
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    ASSERT_EQ(items.size(), 1u);
    core::CodeKeys back;
    // The saved record goes back through the database's own conversion, so the check covers the
    // full round trip from grid to file and back to grid.
    db.MyDatabaseItemToKeys(items[0], back);
    CodeEditorDialog again(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets againUi(again);
    again.load(items[0].Device, items[0].Brand, items[0].Model, items[0].RecordId, back, 0);
    EXPECT_EQ(againUi.keyGrid->item(0, 5)->text(), QStringLiteral("FB"));

    // A new set under the same device, brand and model: asked, and No stores nothing.
    CodeEditorDialog other(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets otherUi(other);
    // Device, brand and model that differ only in letter case still count as the same set, so the
    // save asks first.
    other.load("TV", "acme", "x1", "", keys(), -1);
    prompts_.answer(core::forms::PromptAnswer::No);
    EXPECT_FALSE(other.saveIntoDatabase(false));
    EXPECT_EQ(prompts_.questions().size(), 1u);
    prompts_.answer(core::forms::PromptAnswer::Yes);
    ASSERT_TRUE(other.saveIntoDatabase(false));
    // Yes replaces record 0 instead of adding a second record.
    EXPECT_EQ(other.model().recordIndex(), 0);
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(CodeEditorSaveTest, AnUnreadableUserDatabaseIsLeftAsItIs) {
    const std::string damaged = "not a database";
    { std::ofstream(dir_ / "data" / "MyDatabase.dat", std::ios::binary) << damaged; }
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    EXPECT_FALSE(dialog.saveIntoDatabase(true));
    EXPECT_EQ(prompts_.messages().size(), 1u);
    std::ifstream in(dir_ / "data" / "MyDatabase.dat", std::ios::binary);
    // The failed save leaves the damaged bytes exactly as they were.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST_F(CodeEditorSaveTest, ExportWritesADeviceTextFile) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    // The chosen path has no extension, and the file is written as codes.txt.
    prompts_.answerFile(dir_ / "codes");
    ASSERT_TRUE(dialog.saveToFile());
    std::ifstream in(dir_ / "codes.txt", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // The written line carries the key index, the name, the digits of the protocol id and the
    // parameters.
    EXPECT_NE(text.find("1,POWER=0051 1 2 3"), std::string::npos) << text;
    EXPECT_EQ(text.find("MUTE"), std::string::npos) << "a key without code is not written";
    // nullopt stands for a cancelled file choice.
    prompts_.answerFile(std::nullopt);
    EXPECT_FALSE(dialog.saveToFile()); // cancelled
}

TEST_F(CodeEditorSaveTest, LoadedNamesAreSavedWholeAndTypingKeepsItsLimits) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    const std::string brand = "Bang and Olufsen Danmark"; // 24 characters
    const std::string model = "BeoSound Century 2500 RC"; // 24 characters
    dialog.load("AUDIO", brand, model, "", keys(), -1);
    EXPECT_EQ(dialogUi.deviceCombo->currentText(), QStringLiteral("AUDIO"));
    EXPECT_EQ(dialogUi.brandEdit->text().toStdString(), brand);
    // Loaded names of 24 characters are saved in full, even though typing into the brand field
    // stops at 20.
    ASSERT_TRUE(dialog.saveIntoDatabase(false));

    core::UserDatabase db(dir_ / "data" / "MyDatabase.dat", engine_->ProtocolLib, reporter_);
    core::UserCodeSets items;
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Device, "AUDIO");
    EXPECT_EQ(items[0].Brand, brand);
    EXPECT_EQ(items[0].Model, model);

    // What the user types still stops at the limits.
    CodeEditorDialog typed(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets typedUi(typed);
    typed.load("TV", "Acme", "X1", "", keys(), -1);
    typed.show();
    QTest::keyClicks(typedUi.deviceCombo->lineEdit(), QStringLiteral("ABCDEFG"));
    QTest::keyClicks(typedUi.brandEdit, QString(30, QLatin1Char('b')));
    // The device field stops at four characters, so only "AB" of the typed "ABCDEFG" follows the
    // loaded "TV".
    EXPECT_EQ(typedUi.deviceCombo->currentText(), QStringLiteral("TVAB"));
    EXPECT_EQ(typedUi.brandEdit->text().size(), 20);
}

TEST_F(CodeEditorSaveTest, NamesTheDatabaseCannotHoldAreRefusedWithAMessage) {
    struct Case {
        const char* device;
        std::string brand;
        std::string model;
        std::int32_t text;
        const char* capacity;
    };
    // Going by the comment, four copies make 16 characters in 32 bytes and fit the brand capacity
    // of 32, while one extra "b" makes 33 bytes and is refused.
    const std::string chinese =
        "\xE6\x9D\xBE\xE4\xB8\x8B\xE7\x94\xB5\xE5\x99\xA8"; // 4 characters, 8 bytes in GB18030
    // Each case is either accepted (text 0) or refused with that text and its capacity:
    // "TELEVISIONSET-XL" has 16 characters and fits, the 17 of "TELEVISIONSET-XL2" do not, and 33
    // brand or 40 model characters exceed 32.
    for (const Case& c :
         {Case{"TELEVISIONSET-XL", "Acme", "X1", 0, ""},
          Case{"TELEVISIONSET-XL2", "Acme", "X1", ir::core::msg::kDeviceTypeTooLong, "16"},
          Case{"TV", std::string(33, 'b'), "X1", ir::core::msg::kBrandTooLong, "32"},
          Case{"TV", chinese + chinese + chinese + chinese, "X1", 0, ""},
          Case{"TV", chinese + chinese + chinese + chinese + "b", "X1", ir::core::msg::kBrandTooLong, "32"},
          Case{"TV", "Acme", std::string(40, 'm'), ir::core::msg::kModelTooLong, "32"}}) {
        SCOPED_TRACE(c.device + (" " + c.brand) + " " + c.model);
        // The database file is removed before each case, so whether it exists afterwards shows
        // whether this case saved.
        std::filesystem::remove(dir_ / "data" / "MyDatabase.dat");
        CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_,
                                nullptr);
        const EditorWidgets dialogUi(dialog);
        dialog.load(c.device, c.brand, c.model, "", keys(), -1);
        // Cleared after load, so only messages from the save are counted.
        prompts_.clear();
        const bool saved = dialog.saveIntoDatabase(true);
        EXPECT_EQ(saved, c.text == 0);
        EXPECT_EQ(std::filesystem::exists(dir_ / "data" / "MyDatabase.dat"), saved);
        if (c.text != 0) {
            ASSERT_EQ(prompts_.messages().size(), 1u);
            EXPECT_EQ(prompts_.messages()[0], core::GetLangMessage(core_, c.text, {c.capacity}));
        }
    }
}

TEST_F(CodeEditorSaveTest, KeysOfProtocolsOutsideTheLibraryAreCarriedThrough) {
    const std::int32_t nec = engine::FindProtocolIn(engine_->ProtocolLib, "PID0051");
    ASSERT_GE(nec, 0);
    // RUN0007 is not in the library, and key 7 also has a LibIndex of 9999. The save and load must
    // still carry it through unchanged, including the parameters -5 and 0x7FFFFFFF.
    ASSERT_LT(engine::FindProtocolIn(engine_->ProtocolLib, "RUN0007"), 0);
    core::UserCodeSet item;
    item.RecordId = "1";
    item.Device = "TV";
    item.Brand = "Acme";
    item.Model = "X1";
    core::UserCodeKey power;
    power.KeyId = 1;
    power.Name = "POWER";
    power.LibIndex = nec;
    power.ProtocolId = "PID0051";
    power.Params = {1, 2, 3};
    core::UserCodeKey runTime;
    runTime.KeyId = 7;
    runTime.Name = "INPUT";
    runTime.LibIndex = 9999;
    runTime.ProtocolId = "RUN0007";
    runTime.Description = "learned this session";
    runTime.Params = {0x11, -5, 0x7FFFFFFF, 4, 5, 6, 7, 8};
    core::UserCodeKey mute = power;
    mute.KeyId = 2;
    mute.Name = "MUTE";
    mute.Params = {1, 2, 9};
    item.Keys = {power, runTime, mute};
    core::UserDatabase db(dir_ / "data" / "MyDatabase.dat", engine_->ProtocolLib, reporter_);
    // The set is written directly through the database, so the dialog first meets it through the
    // UserCodeSet overload of load.
    ASSERT_EQ(db.SaveMyDatabase({item}), core::MyDatabaseSaveResult::Saved);

    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load(item, 0);
    ASSERT_EQ(dialogUi.keyGrid->rowCount(), 3);
    EXPECT_EQ(dialogUi.keyGrid->item(1, 3)->text(), QStringLiteral("RUN0007"));
    EXPECT_EQ(dialogUi.keyGrid->item(2, 2)->text(), QStringLiteral("MUTE"));
    // Only POWER's third parameter is edited; the RUN0007 row must come back equal to runTime
    // field for field.
    Edit(dialogUi.keyGrid, 0, 6, QStringLiteral("04"));
    ASSERT_TRUE(dialog.saveIntoDatabase(false));

    core::UserCodeSets items;
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].Keys.size(), 3u);
    EXPECT_EQ(items[0].Keys[0].Params[2], 4);
    EXPECT_EQ(items[0].Keys[1], runTime);
    EXPECT_EQ(items[0].Keys[2].Name, "MUTE");
    EXPECT_EQ(items[0].Keys[2].Params[2], 9);

    // A renamed key keeps its code; a row whose protocol is replaced by hand no longer carries it.
    CodeEditorDialog again(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets againUi(again);
    again.load(items[0], 0);
    Edit(againUi.keyGrid, 1, 2, QStringLiteral("AV"));
    ASSERT_TRUE(again.saveIntoDatabase(false));
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    EXPECT_EQ(items[0].Keys[1].Name, "AV");
    EXPECT_EQ(items[0].Keys[1].ProtocolId, "RUN0007");
    EXPECT_EQ(items[0].Keys[1].Params, runTime.Params);
    // Typing a protocol id by hand drops the carried code: the saved key has an empty ProtocolId
    // and its first parameter is 0.
    Edit(againUi.keyGrid, 1, 3, QStringLiteral("RUN0008"));
    ASSERT_TRUE(again.saveIntoDatabase(false));
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    EXPECT_EQ(items[0].Keys[1].ProtocolId, "");
    EXPECT_EQ(items[0].Keys[1].Params[0], 0);
}

TEST_F(CodeEditorSaveTest, SavingToAFileAsksBeforeReplacingTheNameWithItsExtension) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    { std::ofstream(dir_ / "codes.txt", std::ios::binary) << "kept"; }
    const QString file = QString::fromStdString((dir_ / "codes").string());
    prompts_.standingFile = dir_ / "codes";
    prompts_.answer(core::forms::PromptAnswer::No);
    EXPECT_FALSE(dialog.saveToFile());
    const std::vector<std::string> asked = prompts_.questions();
    ASSERT_EQ(asked.size(), 1u);
    // The question names the full path with .txt added, since the file typed as "codes" is the one
    // that would be replaced.
    EXPECT_TRUE(QString::fromStdString(asked[0]).contains(file + QStringLiteral(".txt"))) << asked[0];
    // The file asked for is a device text file to write, named with its extension when typed without.
    ASSERT_FALSE(prompts_.shown.empty());
    EXPECT_EQ(prompts_.shown.front().kind, fakes::FakePrompts::Kind::File);
    EXPECT_EQ(prompts_.shown.front().caption, "save");
    // The file prompt is recorded with its caption "save" and the filter text for device text
    // files.
    EXPECT_EQ(prompts_.shown.front().text, "URC File (*.txt)");
    auto read = [this] {
        std::ifstream in(dir_ / "codes.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(), "kept");
    prompts_.answer(core::forms::PromptAnswer::Yes);
    // Yes overwrites the file with the exported set.
    EXPECT_TRUE(dialog.saveToFile());
    EXPECT_NE(read().find("1,POWER=0051 1 2 3"), std::string::npos);
}

TEST_F(CodeEditorTest, AValueBeyondItsFieldIsRefusedWithTheRange) {
    CodeEditorDialog dialog(core_, engine_->ProtocolLib, engine_->IRDecoder, reporter_, prompts_, nullptr);
    const EditorWidgets dialogUi(dialog);
    dialog.load("TV", "Acme", "X1", "", keys(), -1);
    // The value fits the cell's hex syntax but not the field width, so it is refused for its range
    // rather than as non-hex.
    Edit(dialogUi.keyGrid, 0, 5, QStringLiteral("1FF")); // NEC's subdevice is 8 bits
    ASSERT_EQ(prompts_.messages().size(), 1u);
    // The message is language text 345 filled with the range "0-FF", followed by the refused
    // value.
    EXPECT_EQ(prompts_.messages()[0], core::GetLangMessage(core_, 345, {"0-FF"}) + " 1FF");
    EXPECT_EQ(dialogUi.keyGrid->item(0, 5)->text(), QStringLiteral("02")) << "the value before stays";
    // A refused value does not count as an edit, so the set stays unmodified.
    EXPECT_FALSE(dialog.model().modified());
}
