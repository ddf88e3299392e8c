// The project files and history controller over a fake window: what is asked, told, written and
// shown again, with no main window.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "FakeWindowView.h"
#include "TestRun.h"
#include "core/History.h"
#include "core/LanguageTexts.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "engine/ProtocolLibrary.h"
#include "main/controllers/ModelSwitch.h"
#include "main/controllers/ProjectFiles.h"
#include "main/models/ProjectFile.h"
#include "main/models/UnsavedProject.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace ir;
using core::forms::PromptAnswer;
namespace fs = std::filesystem;

class ProjectFilesTest : public ::testing::Test {
  protected:
    // selected is cleared after the fixture's own selection, so each test sees only the selections
    // it makes itself.
    void SetUp() override {
        main::test::LoadRun(run_.context(), app_.path());
        ASSERT_TRUE(view_.selectModel(0x0101, true, false)) << view_.loadError;
        view_.selected.clear();
    }
    void TearDown() override { run_.end(); }

    core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    // One key of slot 0 given a code, as an edit would.
    void assignKey() {
        core::Project& p = project();
        p.SlotKeys[0][0].LibIndex = engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051");
        p.SlotKeys[0][0].Params = {1, 2, 3, 0, 0, 0, 0, 0};
        p.SlotKeys[0][0].Source = p.Keys[0].Name;
        p.HistoryMark = -1;
    }
    // Builds the expected message from the loaded language texts with its arguments, so the checks
    // follow the text table rather than fixed strings.
    std::string text(std::int32_t n, std::initializer_list<std::string_view> args = {}) const {
        return core::GetLangMessage(run_.context().core(), n, args);
    }
    bool unsaved() const {
        return main::hasUnsavedChanges(run_.context().project(), run_.context().engine().ProtocolLib);
    }

    // Members are built in declaration order. The view needs run_, models_ needs prompts_ and
    // view_, and files_ needs models_, so moving any of them higher would hand a reference to a
    // member not yet built.
    main::test::TestRun run_;
    main::test::AppCopy app_;
    QTemporaryDir dir_;
    fakes::FakePrompts prompts_;
    main::test::FakeWindowView view_{run_.context()};
    main::controllers::ModelSwitch models_{run_.context(), prompts_, view_};
    main::controllers::ProjectFiles files_{run_.context(), prompts_, view_, models_};
};

TEST_F(ProjectFilesTest, AHistoryEntryOfAnotherModelSwitchesOnlyOnYes) {
    assignKey();
    // Saving the history entry first gives entry 0 for model 0x0101 with one key, and sets
    // HistoryMark to 0.
    files_.startHistorySave();
    files_.waitForHistorySave();
    ASSERT_EQ(files_.lastHistorySave(), core::HistorySaveResult::Saved);
    EXPECT_EQ(view_.historyChanges, 1);
    EXPECT_EQ(project().HistoryMark, 0);
    ASSERT_FALSE(files_.historyMenu().empty());

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // On model 0x0103 the entry belongs to another model, so one question must be asked. Yes
        // selects 0x0101 and places its one key with one refresh; No stays on 0x0103 with no keys
        // and no refresh.
        ASSERT_TRUE(view_.selectModel(0x0103, true, false));
        view_.selected.clear();
        view_.refreshes = 0;
        prompts_.clear();
        prompts_.answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        files_.openHistoryEntry(0);
        ASSERT_EQ(prompts_.questions().size(), 1u);
        EXPECT_EQ(view_.selected, yes ? std::vector<std::int64_t>{0x0101} : std::vector<std::int64_t>{});
        EXPECT_EQ(project().ModelId, yes ? 0x0101 : 0x0103);
        EXPECT_EQ(core::CountAssignedKeys(project()), yes ? 1 : 0);
        EXPECT_EQ(view_.refreshes, yes ? 1 : 0);
        EXPECT_TRUE(prompts_.messages().empty());
    }
    // The loaded model's own entry is placed without a question; none while no model shows.
    prompts_.clear();
    files_.openHistoryEntry(0);
    EXPECT_TRUE(prompts_.questions().empty());
    // With no model showing, opening the entry must not refresh the view.
    view_.loaded = false;
    view_.refreshes = 0;
    files_.openHistoryEntry(0);
    EXPECT_EQ(view_.refreshes, 0);
}

TEST_F(ProjectFilesTest, AHistorySaveThatFailsIsToldAndTheProjectStaysUnsaved) {
    assignKey();
    // A folder where the history file belongs: the entry cannot be written.
    fs::create_directories(files_.historyFile());
    files_.startHistorySave();
    files_.waitForHistorySave();
    EXPECT_EQ(files_.lastHistorySave(), core::HistorySaveResult::Failed);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0], text(core::msg::kHistoryNotSaved, {files_.historyFile().string()}));
    EXPECT_EQ(view_.historyChanges, 0);
    EXPECT_EQ(project().HistoryMark, -1);
}

TEST_F(ProjectFilesTest, SavingAProject) {
    struct Case {
        const char* what;
        bool keys;
        std::optional<fs::path> file; // the file dialog's answer
        bool written;
        std::int32_t told; // the message, or -1
    };
    const fs::path folder = dir_.path().toStdString();
    const Case cases[] = {
        {"no keys: refused before a file is asked", false, folder / "a.irp", false,
         core::msg::kNoCodesToSave},
        {"the file dialog cancelled", true, std::nullopt, false, -1},
        {"written, the suffix added", true, folder / "b", true, -1},
        {"a folder that does not exist", true, folder / "none" / "c.irp", false,
         core::msg::kProjectNotWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view_.selectModel(0x0101, true, false));
        if (c.keys) assignKey();
        prompts_.clear();
        // A file answer is queued only when keys exist, because the no-keys case is refused before
        // any file dialog is shown.
        if (c.keys) prompts_.answerFile(c.file);
        files_.saveProject();
        EXPECT_EQ(prompts_.texts(fakes::FakePrompts::Kind::File).size(), c.keys ? 1u : 0u);
        // A name without the suffix, such as "b", is expected to be written as the suffixed path.
        const fs::path expected = c.file ? main::withProjectSuffix(*c.file) : fs::path();
        EXPECT_EQ(c.file && fs::exists(expected), c.written);
        EXPECT_EQ(run_.context().project().fileName(), c.written ? expected : fs::path());
        if (c.keys) EXPECT_EQ(unsaved(), !c.written);
        if (c.told < 0) {
            EXPECT_TRUE(prompts_.messages().empty());
        } else {
            ASSERT_EQ(prompts_.messages().size(), 1u);
            const std::string file = c.file ? c.file->string() : std::string();
            // kNoCodesToSave takes no argument; the not-written message names the path exactly as
            // the dialog returned it.
            EXPECT_EQ(prompts_.messages()[0],
                      c.told == core::msg::kNoCodesToSave ? text(c.told) : text(c.told, {file}));
        }
    }
}

// Slots edited by hand are not replaced by a history entry unasked; kept, they still count as
// unsaved when the window closes.
TEST_F(ProjectFilesTest, AHistoryEntryAsksFirstAboutEditedSlots) {
    assignKey();
    files_.startHistorySave();
    files_.waitForHistorySave();
    ASSERT_EQ(files_.lastHistorySave(), core::HistorySaveResult::Saved);
    // A snapshot of the project as saved in entry 0, so the placed entry can be compared with it
    // after the loop.
    const core::Project saved = project();

    struct Case {
        const char* what;
        PromptAnswer answer;
        bool replaced;
    };
    const Case cases[] = {
        {"No keeps the edits", PromptAnswer::No, false},
        {"Cancel keeps the edits", PromptAnswer::Cancel, false},
        {"Yes places the entry", PromptAnswer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copying key 0 onto key 1 gives two assigned keys, and marking the slot edited makes the
        // entry ask before replacing it.
        project().SlotKeys[0][1] = project().SlotKeys[0][0];
        project().SlotState[0] = core::kSlotEdited;
        project().HistoryMark = -1;
        prompts_.clear();
        view_.refreshes = 0;
        prompts_.answer(c.answer);
        files_.openHistoryEntry(0);
        ASSERT_EQ(prompts_.questions().size(), 1u);
        EXPECT_EQ(prompts_.questions()[0], text(core::msg::kLoseEditedPages));
        // Yes brings back the entry's one key; No and Cancel both keep the two edited keys and
        // leave the project unsaved.
        EXPECT_EQ(core::CountAssignedKeys(project()), c.replaced ? 1 : 2);
        EXPECT_EQ(view_.refreshes, c.replaced ? 1 : 0);
        EXPECT_EQ(unsaved(), !c.replaced);
    }
    // The loop ends on Yes, so key 0 now holds the saved entry's params.
    EXPECT_EQ(project().SlotKeys[0][0].Params, saved.SlotKeys[0][0].Params);

    // Kept edits are asked about again at closing.
    project().SlotKeys[0][1] = project().SlotKeys[0][0];
    project().SlotState[0] = core::kSlotEdited;
    project().HistoryMark = -1;
    prompts_.clear();
    prompts_.answer(PromptAnswer::No);
    files_.openHistoryEntry(0);
    // Cancel at the close question keeps the window open, and the close question follows the entry
    // question as the second one asked.
    prompts_.answer(PromptAnswer::Cancel);
    EXPECT_FALSE(files_.confirmClose());
    ASSERT_EQ(prompts_.questions().size(), 2u);
    EXPECT_EQ(prompts_.questions()[1], text(core::msg::kSaveProjectChanges));
}

// Codes saved in a learning slot on keys that only the code grid shows (a typed code set once put
// them there): no Program wrote them and the learning grid cannot show them. Opening the project
// file or its history entry leaves them out and names them; the learnable key's code comes back.
TEST_F(ProjectFilesTest, CodesALearningGridDoesNotShowAreNamedWhenLeftOut) {
    ASSERT_TRUE(view_.selectModel(0x0102, true, false)) << view_.loadError; // NV-DUO2
    core::Project& p = project();
    // Returns the first key whose learnability matches, or Keys.size() when none does.
    const auto find = [&p](bool learnable) {
        for (std::size_t k = 0; k < p.Keys.size(); ++k)
            if ((p.Keys[k].Learnable != 0) == learnable) return k;
        return p.Keys.size();
    };
    const std::size_t codeKey = find(false), learnKey = find(true);
    ASSERT_LT(learnKey, p.Keys.size());
    const std::int32_t nec = engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051");
    for (const std::size_t k : {codeKey, learnKey}) {
        p.SlotKeys[1][k].LibIndex = nec;
        // Params[2] holds the key's own index, so the learnable key's restored code can be told
        // apart from the code key's.
        p.SlotKeys[1][k].Params = {4, 5, static_cast<std::int32_t>(k), 0, 0, 0, 0, 0};
        p.SlotKeys[1][k].Source = p.Keys[k].Name;
    }
    // The slot is marked as loaded from a file, and the mark is cleared so both the history save
    // and the file save below have something to write.
    p.SlotState[1] = core::kSlotFromFile;
    p.HistoryMark = -1;
    const std::string name = p.Keys[codeKey].Name;
    files_.startHistorySave();
    files_.waitForHistorySave();
    ASSERT_EQ(files_.lastHistorySave(), core::HistorySaveResult::Saved);
    const fs::path file = fs::path(dir_.path().toStdString()) / "learning.irp";
    prompts_.answerFile(file);
    files_.saveProject();
    ASSERT_TRUE(fs::exists(file));

    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "project file" : "history entry");
        // Selecting the model again clears the slot before each reopen, so anything found
        // afterwards came from the file or the entry.
        ASSERT_TRUE(view_.selectModel(0x0102, true, false));
        prompts_.clear();
        if (fromFile) {
            prompts_.answerFile(file);
            files_.openProject();
        } else {
            files_.openHistoryEntry(0);
        }
        // Exactly one message, naming the left-out code key; the code key comes back empty while
        // the learnable key keeps its code.
        EXPECT_EQ(prompts_.messages(),
                  std::vector<std::string>{text(core::msg::kProjectKeysNotLoaded, {name})});
        EXPECT_EQ(project().SlotKeys[1][codeKey].LibIndex, -1);
        EXPECT_EQ(project().SlotKeys[1][learnKey].LibIndex, nec);
        EXPECT_EQ(project().SlotKeys[1][learnKey].Params[2], static_cast<std::int32_t>(learnKey));
    }
}

TEST_F(ProjectFilesTest, ClosingWithChanges) {
    struct Case {
        const char* what;
        bool changed;
        PromptAnswer answer;
        std::optional<fs::path> file;
        bool mayClose;
        bool written;
    };
    const fs::path folder = dir_.path().toStdString();
    const Case cases[] = {
        {"nothing changed: no question", false, PromptAnswer::Yes, std::nullopt, true, false},
        {"No closes without saving", true, PromptAnswer::No, std::nullopt, true, false},
        {"Cancel stays", true, PromptAnswer::Cancel, std::nullopt, false, false},
        {"Yes, the file dialog cancelled: stays", true, PromptAnswer::Yes, std::nullopt, false, false},
        {"Yes saves, then closes", true, PromptAnswer::Yes, folder / "closing.irp", true, true},
        {"Yes, not written: stays", true, PromptAnswer::Yes, folder / "none" / "x.irp", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view_.selectModel(0x0101, true, false));
        if (c.changed) assignKey();
        prompts_.clear();
        if (c.changed) prompts_.answer(c.answer);
        // The file answer is queued only for Yes, the one answer that goes on to save.
        if (c.changed && c.answer == PromptAnswer::Yes) prompts_.answerFile(c.file);
        EXPECT_EQ(files_.confirmClose(), c.mayClose);
        EXPECT_EQ(prompts_.questions().size(), c.changed ? 1u : 0u);
        // Only the case with a writable folder may leave a file, and only when closing is allowed.
        EXPECT_EQ(c.file && fs::exists(*c.file), c.written);
    }
}

TEST_F(ProjectFilesTest, OpeningAProjectAsksFirstAboutEditedSlotsAndTellsAFileThatDoesNotRead) {
    const fs::path folder = dir_.path().toStdString();
    assignKey();
    // The project is saved to kept.irp first, so the last step has a real file to reopen.
    prompts_.answerFile(folder / "kept.irp");
    files_.saveProject();
    ASSERT_TRUE(fs::exists(folder / "kept.irp"));

    // A slot edited by hand: No keeps it, and no file is asked for.
    project().SlotState[0] = core::kSlotEdited;
    prompts_.clear();
    prompts_.answer(PromptAnswer::No);
    files_.openProject();
    EXPECT_EQ(prompts_.questions().size(), 1u);
    EXPECT_TRUE(prompts_.texts(fakes::FakePrompts::Kind::File).empty());

    // A file that is not there is told and nothing is shown again.
    project().SlotState[0] = core::kSlotFactoryOrEmpty;
    prompts_.clear();
    view_.refreshes = 0;
    prompts_.answerFile(folder / "missing.irp");
    files_.openProject();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0], text(core::msg::kProjectNotRead, {(folder / "missing.irp").string()}));
    EXPECT_EQ(view_.refreshes, 0);

    // The saved file comes back, counted as saved to it.
    ASSERT_TRUE(view_.selectModel(0x0101, true, false));
    prompts_.clear();
    prompts_.answerFile(folder / "kept.irp");
    files_.openProject();
    EXPECT_TRUE(prompts_.messages().empty()) << ::testing::PrintToString(prompts_.messages());
    EXPECT_EQ(core::CountAssignedKeys(project()), 1);
    EXPECT_EQ(run_.context().project().fileName(), folder / "kept.irp");
    EXPECT_EQ(view_.refreshes, 1);
}

} // namespace
