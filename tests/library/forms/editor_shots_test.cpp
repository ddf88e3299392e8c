// The code set editor and the KeyID map editor laid out in both languages: every tool button and
// check box fits its text, and the pictures are written for a look (IR_SHOTS_DIR, else a
// temporary folder).

#include "FakePrompts.h"
#include "FindChild.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "engine/EngineState.h"
#include "library/forms/CodeEditorDialog.h"
#include "library/forms/KeyCareDialog.h"
#include "library/forms/KeyIdMapDialog.h"
#include "library/forms/TextEditorDialog.h"
#include "library/forms/TipsBrowser.h"
#include "library/forms/TipsPageWindow.h"
#include "web/WebState.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::library::forms;

namespace {

// Opens the code set editor, the KeyID map editor, the key names dialog, the uploaded-text editor
// and the tips page once per language, each over the same test data, and saves a picture of each.
// The protocol library, the keys, the project and the key-name group are built once before the
// language loop. Each pass makes a new CoreState with its LangIndex and a WebState attached to it,
// so the language changes what every dialog shows. Every dialog except the tips page is also
// measured by ExpectNothingCut once its window is exposed.
QString ShotsDir() {
    // An unset IR_SHOTS_DIR and an empty one are treated alike and fall back to an ir_shots folder
    // under the system temporary path.
    const QString dir = qEnvironmentVariableIsEmpty("IR_SHOTS_DIR")
                            ? QDir::tempPath() + QStringLiteral("/ir_shots")
                            : qEnvironmentVariable("IR_SHOTS_DIR");
    // Creates the folder and any missing parents on every call. The result is not checked, so a
    // folder that cannot be made only shows up later as a failed picture save.
    QDir().mkpath(dir);
    return dir;
}

// Every button and label shows its whole text.
void ExpectNothingCut(QWidget& form) {
    // A widget narrower than its size hint would clip its text, so each check compares the current
    // width with sizeHint().width(). Hidden widgets and buttons without text are skipped, and a
    // failure names the widget by objectName, and for buttons also by text.
    for (auto* b : form.findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            EXPECT_GE(b->width(), b->sizeHint().width())
                << b->objectName().toStdString() << " " << b->text().toStdString();
    for (auto* l : form.findChildren<QLabel*>())
        if (l->isVisible()) EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
    // Toolbars are measured whether they are visible or not.
    for (auto* t : form.findChildren<QToolBar*>())
        EXPECT_GE(t->width(), t->sizeHint().width()) << t->objectName().toStdString();
}

} // namespace

TEST(EditorShots, EditorsInBothLanguages) {
    engine::EngineState engine;
    ASSERT_EQ(engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib",
                                          engine.ProtocolLib),
              engine::LibraryLoadResult::Ok);
    const std::int32_t nec = engine::FindProtocolIn(engine.ProtocolLib, "PID0051");
    core::CodeKeys keys;
    // These eight names feed the editor keys, the project keys and the key-name group alike.
    const char* names[] = {"POWER", "MUTE", "VOL+", "VOL-", "CH+", "CH-", "MENU", "OK"};
    // A second handle on the array: the key names block below declares a KeyNameStore also called
    // names, which hides the array inside that block.
    const char* const* names_ = names;
    for (int i = 0; i < 8; ++i) {
        core::CodeKey k;
        k.Name = names[i];
        k.KeyIndex = i + 1;
        // The first six keys (i = 0 to 5) get the NEC protocol found above and the last two get
        // -1, so the editor shows rows both with and without a protocol.
        k.LibIndex = i < 6 ? nec : -1;
        // Only the third parameter differs per key; for example, i = 2 gives 0x0A.
        k.Params = {0x04, 0xFB, 0x08 + i};
        keys.push_back(k);
    }
    core::Project project;
    project.ModelId = 0x0102;
    project.SlotCount = 4;
    project.SlotName = {"TV", "Learn", "DVD", "Learn"};
    for (int i = 0; i < 8; ++i) {
        core::ModelTableKey key;
        key.Name = names[i];
        key.Shown = 1;
        // The default key ids run from 1 to 8, the same as KeyIndex in the code set above.
        key.DefaultKeyId = static_cast<std::int16_t>(i + 1);
        project.Keys.push_back(key);
    }
    project.Keys[1].KeyIdMaps[0][0] = 5;
    project.KeyIdMap[0] = 0;
    core::KeyNameGroup group;
    group.GroupName = "TV";
    // Key names are indexed from 1 here, so ids 1 to 8 name POWER through OK.
    for (int i = 0; i < 8; ++i)
        group.KeyNames[static_cast<std::size_t>(i + 1)] = names[i];
    const core::KeyNameGroupList groups{group};
    core::MessageReporter reporter;

    // Language 1 gives the en suffix and 2 gives zh. Each pass builds its own CoreState,
    // FactoryDb, jobs and WebState, so nothing set up for the first language carries into the
    // second.
    for (const std::uint8_t lang : {1, 2}) {
        core::CoreState core;
        core.AppPath = IR_APP_DIR;
        core.LangIndex = lang;
        core::FactoryDb factoryDb;
        web::BackgroundJobs jobs;
        web::WebState web;
        web.attach(core, factoryDb, jobs);
        const QString suffix = lang == 1 ? QStringLiteral("en") : QStringLiteral("zh");
        {
            fakes::FakePrompts prompts;
            CodeEditorDialog dialog(core, engine.ProtocolLib, engine.IRDecoder, reporter, prompts, nullptr);
            dialog.load("TV", "Acme", "RC-100", "12", keys, 3);
            // Puts the current cell inside a parameter column, so the picture shows a selected
            // cell in the grid.
            fakes::findChildNamed<QTableWidget>(dialog, "tsGrid3")->setCurrentCell(2, 5);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ExpectNothingCut(dialog);
            EXPECT_TRUE(dialog.grab().save(ShotsDir() + QStringLiteral("/code_editor_%1.png").arg(suffix)));
            // Records the set as stored under record 3, as the other editor tests do before
            // closing, so the dialog has nothing left unsaved when the block ends.
            dialog.model().stored(3, "12", keys);
        }
        {
            KeyIdMapDialog dialog(core, project, groups);
            ir::fakes::findChildNamed<QTableWidget>(dialog, "tsGrid1")->setCurrentCell(1, 3);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ExpectNothingCut(dialog);
            EXPECT_TRUE(dialog.grab().save(ShotsDir() + QStringLiteral("/keyid_editor_%1.png").arg(suffix)));
        }
        {
            core::KeyNameStore names;
            std::vector<core::ModelKeyEntry> entries(8);
            // KeyCareItems is sized to the eight entries first because the loop below fills it by
            // index.
            names.KeyCareItems.resize(8);
            for (std::size_t i = 0; i < 8; ++i) {
                entries[i].Name = names_[i];
                // Key ids here run from 0 to 7, unlike the 1-based ids in the project above.
                entries[i].KeyId = static_cast<std::uint8_t>(i);
                names.KeyCareItems[i].Names[0] = names_[i];
            }
            // Gives the third key a second name, so the dialog has one key that carries two names.
            names.KeyCareItems[2].Names[1] = "VOLUME UP";
            KeyCareDialog dialog(core, names, 0x0102, entries);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ExpectNothingCut(dialog);
            EXPECT_TRUE(dialog.grab().save(ShotsDir() + QStringLiteral("/key_names_%1.png").arg(suffix)));
        }
        {
            TextEditorDialog dialog(web);
            // The sample text uses the same line shape that the code editor writes to a device
            // text file.
            dialog.setText(QStringLiteral("Device=TV\nBrand=Acme\n1,POWER=0051 4 FB 8\n"));
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ExpectNothingCut(dialog);
            EXPECT_TRUE(dialog.grab().save(ShotsDir() + QStringLiteral("/text_editor_%1.png").arg(suffix)));
        }
        {
            TipsPageWindow window(web);
            window.setPage(
                QStringLiteral("<h3>Tips</h3><ul><li>Upload a code set from <i>My Database</i>.</li></ul>"));
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The tips page is only pictured; it gets no ExpectNothingCut check.
            EXPECT_TRUE(window.grab().save(ShotsDir() + QStringLiteral("/tips_%1.png").arg(suffix)));
        }
    }
}
