// The similar-key-names dialog offscreen: an edited cell filters the library list, a library name
// is written into the current cell, closing asks while names are unsaved, and the library is
// written when the dialog goes.

#include "FakePrompts.h"
#include "FindChild.h"
#include "core/CoreState.h"
#include "core/KeyNameLibrary.h"
#include "core/KeyNameStore.h"
#include "library/forms/KeyCareDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ir;
using namespace ir::library::forms;
using ir::fakes::findChildNamed;

namespace {

class KeyCareDialogTest : public ::testing::Test {
  protected:
    // Each process gets its own temporary folder, named with its pid. The three library names are
    // saved there before any dialog is built, because the tests expect the library grid to open
    // with these three rows. The entries carry KeyIds 0 to 2, while the stored items carry KeyIds
    // 1 to 3, and each item's first name is the key's name.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("keycare_dialog_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        core_.AppPath = dir_;
        names_.setAppFolder(dir_);
        core::KeyNameLibrary lib(dir_);
        for (const char* n : {"VOL+", "VOL-", "MUTE"})
            lib.add(n);
        // ASSERT inside SetUp stops the test before it runs if the library file could not be
        // written.
        ASSERT_TRUE(lib.save());
        entries_.resize(3);
        names_.KeyCareItems.resize(3);
        const char* keys[] = {"POWER", "VOL+", "VOL-"};
        for (std::size_t i = 0; i < 3; ++i) {
            entries_[i].Name = keys[i];
            entries_[i].KeyId = static_cast<std::uint8_t>(i);
            entries_[i].Kind = core::kKeyKindOrdinary;
            names_.KeyCareItems[i].KeyId = static_cast<std::uint8_t>(i + 1);
            names_.KeyCareItems[i].Names[0] = keys[i];
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    core::CoreState core_;
    core::KeyNameStore names_;
    std::vector<core::ModelKeyEntry> entries_;
};

} // namespace

TEST_F(KeyCareDialogTest, EditingFiltersTheLibraryAndWritingMovesOn) {
    KeyCareDialog dialog(core_, names_, 0x0102, entries_);
    auto* nameGrid = findChildNamed<QTableWidget>(dialog, "tsGrid1");
    auto* libraryGrid = findChildNamed<QTableWidget>(dialog, "tsGrid2");
    auto* up = findChildNamed<QAction>(dialog, "actUp");
    ASSERT_EQ(nameGrid->rowCount(), 3);
    EXPECT_EQ(libraryGrid->rowCount(), 3);
    // Typing "vol" into row 1's second-name cell is copied into Edit1. It narrows the library to
    // the two names that match regardless of case, VOL+ and VOL-, and drops MUTE. The edit also
    // leaves unsaved changes, so Save becomes enabled.
    nameGrid->setCurrentCell(1, 2);
    nameGrid->item(1, 2)->setText(QStringLiteral("vol"));
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("vol"));
    ASSERT_EQ(libraryGrid->rowCount(), 2);
    EXPECT_TRUE(findChildNamed<QAction>(dialog, "actSave")->isEnabled());
    // In the filtered list, row 0 is VOL+ and row 1 is VOL-.
    libraryGrid->setCurrentCell(1, 0);
    findChildNamed<QAction>(dialog, "actWrite")->trigger();
    // Writing puts the library name into the current cell and moves the cursor one column right.
    // Grid column 2 is name index 1 of row 1 in the model, so columns run one ahead of name
    // indexes.
    EXPECT_EQ(nameGrid->item(1, 2)->text(), QStringLiteral("VOL-"));
    EXPECT_EQ(nameGrid->currentColumn(), 3);
    EXPECT_EQ(dialog.model().name(1, 1), "VOL-");
    EXPECT_TRUE(up->isEnabled());
    // Up is enabled for an extra name on row 1, but not on row 0, which has nowhere to go, and not
    // in column 1, which holds the main name.
    nameGrid->setCurrentCell(0, 3);
    EXPECT_FALSE(up->isEnabled()); // first row
    nameGrid->setCurrentCell(1, 1);
    EXPECT_FALSE(up->isEnabled()); // main names do not move
}

namespace {

// The dialog shown with the first key's second name typed over: an unsaved edit.
void renameFirstKey(KeyCareDialog& dialog) {
    // The dialog is shown here so that the isVisible checks after reject tell whether closing went
    // through.
    dialog.show();
    auto* nameGrid = findChildNamed<QTableWidget>(dialog, "tsGrid1");
    nameGrid->setCurrentCell(0, 2);
    nameGrid->item(0, 2)->setText(QStringLiteral("On/Off"));
}

} // namespace

TEST_F(KeyCareDialogTest, ClosingAsksWhileUnsavedAndTheLibraryIsWrittenAsItCloses) {
    {
        KeyCareDialog dialog(core_, names_, 0x0102, entries_);
        fakes::FakePrompts prompts;
        dialog.setPrompts(prompts);
        renameFirstKey(dialog);
        // Cancel at the unsaved-changes prompt makes reject do nothing, so the dialog stays
        // visible.
        prompts.answer(core::forms::PromptAnswer::Cancel);
        dialog.reject();
        EXPECT_TRUE(dialog.isVisible());
        // Yes saves the changes and then closes. The KeyCare file name carries the 0x0102 given to
        // the constructor.
        prompts.answer(core::forms::PromptAnswer::Yes);
        dialog.reject();
        ASSERT_EQ(prompts.shown.size(), 2u);
        // Only the first prompt is checked for a Cancel choice.
        EXPECT_TRUE(prompts.shown[0].withCancel);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "KeyCare0102.bin"));
        EXPECT_EQ(names_.KeyCareItems[0].Names[1], "On/Off");
        // Written as the dialog closes: the window keeps it for the next opening.
        core::KeyNameLibrary closed(dir_);
        closed.load();
        EXPECT_TRUE(closed.contains("ON/OFF"));
    }
    // After the dialog is destroyed, the library holds the new name and POWER, the first key's
    // main name, as well.
    core::KeyNameLibrary after(dir_);
    after.load();
    EXPECT_TRUE(after.contains("ON/OFF"));
    EXPECT_TRUE(after.contains("POWER"));
}

TEST_F(KeyCareDialogTest, AFailedSaveIsToldAndClosingWithYesKeepsTheDialogOpen) {
    // A file where the data folder should be: the KeyCare file cannot be written.
    const std::filesystem::path blocked = dir_ / "blocked";
    std::filesystem::create_directories(blocked);
    // A plain file named "data" sits where the folder should be, so the KeyCare file cannot be
    // created under it.
    std::ofstream(blocked / "data") << "not a folder";
    names_.setAppFolder(blocked);
    KeyCareDialog dialog(core_, names_, 0x0102, entries_);
    fakes::FakePrompts prompts;
    dialog.setPrompts(prompts);
    renameFirstKey(dialog);
    prompts.answer(core::forms::PromptAnswer::Yes);
    // Yes cannot save here: the dialog stays open and shows a single warning that names the file.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_NE(prompts.messages().front().find("KeyCare0102.bin"), std::string::npos)
        << prompts.messages().front();
    EXPECT_EQ(prompts.shown.back().messageKind, core::forms::MessageKind::Warning);
    // No closes the dialog without saving, even though the edit is still unsaved.
    prompts.answer(core::forms::PromptAnswer::No);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}
