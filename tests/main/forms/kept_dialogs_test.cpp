// The dialogs a user opens over and over (the model selector, the KeyID map editor, the key names
// editor) are kept once made: a later opening shows the same dialog, filled as one just made would
// be, in the language of that moment, whatever was left in it before.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "core/ModelRecord.h"
#include "library/forms/KeyCareDialog.h"
#include "library/forms/KeyIdMapDialog.h"
#include "main/controllers/ModelSwitch.h"
#include "main/forms/MainWindow.h"
#include "main/forms/ModelSelectorDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace ir::main {
namespace {

using forms::MainWindow;

// Selected in SetUp and looked up again by keyEntries, so the key names dialog made fresh covers
// the same model's keys as the one the window opens.
constexpr std::int64_t kDuo2 = 0x0102; // its keys fit a KeyID map record
// Values of the core's LangIndex; the test opens each dialog once under each, so its texts differ
// between the two openings.
constexpr std::uint8_t kEnglish = 1;
constexpr std::uint8_t kChinese = 2;

// What a form shows and what is set in it, by where: texts, cells and their ticks, current cells,
// ticked boxes, combo entries, what is enabled.
std::map<std::string, QString> FormState(QWidget* form) {
    // Keys come from where(): class name, object name and an occurrence number, so unnamed or
    // same-named children stay apart. For example, two unnamed labels become "QLabel/#0" and
    // "QLabel/#1". The numbers follow findChildren order, so a kept dialog and a fresh one compare
    // only if they hold their children in the same order.
    std::map<std::string, QString> state;
    std::map<std::string, int> seen;
    const auto where = [&](const QObject* o) {
        std::string key = std::string(o->metaObject()->className()) + "/" + o->objectName().toStdString();
        return key + "#" + std::to_string(seen[key]++);
    };
    state["title"] = form->windowTitle();
    for (const QTableWidget* t : form->findChildren<QTableWidget*>()) {
        const std::string at = where(t);
        // Size and current cell are stored as "rows x columns" and "row,column"; a table with no
        // current cell gives "-1,-1".
        state[at + ".size"] = QStringLiteral("%1x%2").arg(t->rowCount()).arg(t->columnCount());
        state[at + ".current"] = QStringLiteral("%1,%2").arg(t->currentRow()).arg(t->currentColumn());
        for (int c = 0; c < t->columnCount(); ++c)
            if (const QTableWidgetItem* h = t->horizontalHeaderItem(c))
                state[at + ".head" + std::to_string(c)] = h->text();
        // Each cell holds its text followed by its check-state number, so "Power2" is a checked
        // cell and "Power0" an unchecked one. A cell with no item adds no key.
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* i = t->item(r, c))
                    state[at + "[" + std::to_string(r) + "," + std::to_string(c) + "]"] =
                        i->text() + QString::number(i->data(Qt::CheckStateRole).toInt());
    }
    for (const QLineEdit* e : form->findChildren<QLineEdit*>())
        if (qobject_cast<QTableWidget*>(e->parent()) == nullptr) state[where(e)] = e->text();
    for (const QComboBox* c : form->findChildren<QComboBox*>()) {
        // Current index first, then every entry after a bar: a combo with entries A and B, with B
        // current, gives "1|A|B".
        QString entries = QString::number(c->currentIndex());
        for (int i = 0; i < c->count(); ++i)
            entries += QLatin1Char('|') + c->itemText(i);
        state[where(c)] = entries;
    }
    // Buttons append their checked and enabled flags as 0 or 1, so an enabled, unticked "OK" is
    // "OK01".
    for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
        state[where(b)] = b->text() + QString::number(b->isChecked()) + QString::number(b->isEnabled());
    for (const QLabel* l : form->findChildren<QLabel*>())
        state[where(l)] = l->text();
    for (const QAction* a : form->findChildren<QAction*>())
        state[where(a)] = a->text() + QString::number(a->isEnabled());
    return state;
}

class KeptDialogsTest : public ::testing::Test {
  protected:
    // Each test starts in English with the window on kDuo2; ASSERT_TRUE stops the test early if
    // the model does not load, printing the window's load error.
    void SetUp() override {
        test::LoadRun(run_.context(), app_.path());
        core().LangIndex = kEnglish;
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        ASSERT_TRUE(window_->selectModel(kDuo2, true, false)) << window_->lastLoadError();
    }
    // The window is destroyed before run_.end(), while the run it was built on still exists.
    void TearDown() override {
        window_.reset();
        run_.end();
    }
    core::CoreState& core() { return run_.context().core(); }
    core::Project& project() { return run_.context().project().CurrCodeInfo; }
    // Copies only the first KeyEntryCount entries of the model record's key table; a failed lookup
    // fails the test without stopping it.
    std::vector<core::ModelKeyEntry> keyEntries() {
        core::ModelRecord record;
        EXPECT_TRUE(run_.context().models().FindModelById(record, kDuo2));
        return {record.Keys.begin(), record.Keys.begin() + record.KeyEntryCount};
    }

    test::TestRun run_;
    test::AppCopy app_;
    fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
};

// Looks a child up by object name; a miss records a non-fatal failure naming it and returns null.
template <typename T> T* Named(QDialog& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST_F(KeptDialogsTest, AReopenedDialogIsTheKeptOneFilledAsANewOneInTheLanguageOfNow) {
    struct Case {
        const char* name;
        std::function<void()> open;
        // Leaves edits, a selection and ticks behind, as a user would before closing.
        std::function<void(QDialog&)> use;
        // The same dialog made anew for the situation of the second opening.
        std::function<std::unique_ptr<QDialog>()> fresh;
    };
    const Case cases[] = {
        {"model selector", [this] { window_->modelSwitch().chooseModel(); },
         [](QDialog& d) { static_cast<forms::ModelSelectorDialog&>(d).setCurrentRow(2); },
         [this] {
             auto made = std::make_unique<forms::ModelSelectorDialog>(core(), run_.context().models());
             // A new selector marks the project's current model, and a kept one must also show
             // that model on reopening, not the row that use() left.
             made->selectModelById(static_cast<std::uint16_t>(project().ModelId));
             return made;
         }},
        {"KeyID maps", [this] { window_->findChild<QAction*>("mnuKeyIdManage")->trigger(); },
         [](QDialog& d) {
             auto* grid = Named<QTableWidget>(d, "tsGrid1");
             // The cell edit, the ticked box and the last combo entry are what a reopening must
             // not keep; the fresh dialog has none of them.
             grid->setCurrentCell(0, 4);
             grid->item(0, 4)->setText(QStringLiteral("9"));
             Named<QCheckBox>(d, "CheckBox2")->setChecked(true);
             auto* groups = Named<QComboBox>(d, "ComboBox1");
             groups->setCurrentIndex(groups->count() - 1);
         },
         [this] {
             return std::make_unique<library::forms::KeyIdMapDialog>(core(), project(),
                                                                     run_.context().keyNames().KeyNameGroups);
         }},
        {"key names", [this] { window_->findChild<QAction*>("mnuKeyNames")->trigger(); },
         [](QDialog& d) {
             auto* grid = Named<QTableWidget>(d, "tsGrid1");
             grid->setCurrentCell(1, 2);
             grid->item(1, 2)->setText(QStringLiteral("Louder"));
             Named<QLineEdit>(d, "Edit1")->setText(QStringLiteral("Vol"));
         },
         [this] {
             return std::make_unique<library::forms::KeyCareDialog>(core(), run_.context().keyNames(), kDuo2,
                                                                    keyEntries());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each pass, since the previous case ends in Chinese.
        core().LangIndex = kEnglish;
        // A QPointer turns null if the dialog is deleted after closing, which the next assertion
        // reports as not kept.
        QPointer<QDialog> first;
        std::map<std::string, QString> english;
        // The hook sees the dialog while it is open. The state is read before use() changes it, so
        // english holds the first opening exactly as it was made.
        prompts_.standingDialog = [&](QDialog& d) {
            first = &d;
            english = FormState(&d);
            c.use(d);
            return false;
        };
        c.open();
        ASSERT_FALSE(first.isNull()) << "not kept";

        core().LangIndex = kChinese;
        QDialog* second = nullptr;
        std::map<std::string, QString> reopened;
        prompts_.standingDialog = [&](QDialog& d) {
            second = &d;
            reopened = FormState(&d);
            return false;
        };
        c.open();
        // Compared by address: the second opening must show the very object the first one showed.
        EXPECT_EQ(second, first.data());
        // Built only now, with LangIndex already Chinese, so it is what a new dialog looks like at
        // this moment.
        const std::unique_ptr<QDialog> made = c.fresh();
        const std::map<std::string, QString> expected = FormState(made.get());
        // Equal sizes, plus every expected key found, mean the reopened dialog has no extra or
        // missing entries.
        EXPECT_EQ(reopened.size(), expected.size());
        for (const auto& [at, text] : expected) {
            const auto shown = reopened.find(at);
            ASSERT_NE(shown, reopened.end()) << at;
            EXPECT_EQ(shown->second.toStdString(), text.toStdString()) << at;
        }
        // The texts did change with the language.
        int changed = 0;
        for (const auto& [at, text] : english)
            if (reopened.count(at) != 0 && reopened.at(at) != text) ++changed;
        // More than two entries must differ, so a match with the fresh dialog cannot come from
        // texts that simply stayed English.
        EXPECT_GT(changed, 2);
    }
    // The last hook captures locals of the loop body by reference; clearing it keeps any later
    // dialog from calling into them.
    prompts_.standingDialog = nullptr;
}

} // namespace
} // namespace ir::main
