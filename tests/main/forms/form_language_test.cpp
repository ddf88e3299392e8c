// The forms a person meets on the way to Program, Read and the code library show their texts in
// the chosen language: every text the form shows in Chinese differs from its English one, unless
// it is a name that stays the same in both.

#include "AppCopy.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "device/forms/DeviceWaitDialog.h"
#include "device/forms/TransferDialog.h"
#include "main/forms/ModelSelectorDialog.h"
#include "web/forms/WebLoginDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

using namespace ir::main;

namespace {

// These values go into LangIndex, which the forms read when they build their texts.
constexpr std::uint8_t kEnglish = 1;
constexpr std::uint8_t kChinese = 2;

// Every text the form shows, by where it is shown.
std::map<std::string, QString> ShownTexts(QWidget* form) {
    std::map<std::string, QString> texts;
    texts["caption"] = form->windowTitle();
    // The window title is stored as well, so every map holds at least the "caption" key.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const std::string name = w->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty())
            texts[name + ".text"] = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button != nullptr && !button->text().isEmpty())
            texts[name + ".text"] = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            texts[name + ".title"] = group->title();
        else if (auto* table = qobject_cast<QTableWidget*>(w))
            for (int c = 0; c < table->columnCount(); ++c)
                if (!table->isColumnHidden(c) && table->horizontalHeaderItem(c) != nullptr)
                    texts[name + ".column" + std::to_string(c)] = table->horizontalHeaderItem(c)->text();
    }
    return texts;
}

class FormLanguageTest : public ::testing::Test {
  protected:
    void SetUp() override { ir::main::test::LoadRun(run_.context(), app_.path()); }
    void TearDown() override { run_.end(); }

    std::map<std::string, QString> textsIn(std::uint8_t language,
                                           const std::function<std::unique_ptr<QWidget>()>& make) {
        // The language is set before the form is made, so the texts are the ones read at
        // construction. The form is destroyed on return, and the map keeps its own QString values.
        run_.context().core().LangIndex = language;
        const std::unique_ptr<QWidget> form = make();
        return ShownTexts(form.get());
    }

    ir::main::test::TestRun run_;
    ir::main::test::AppCopy app_;
};

TEST_F(FormLanguageTest, EveryShownTextChangesWithTheLanguage) {
    // The lambda reads the context's core on each call, so a message number resolves to whatever
    // language is current when the form asks.
    const auto text = [this](std::int32_t n) { return ir::core::GetLangMessage(run_.context().core(), n); };
    struct Form {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        // Keys listed here are skipped in the comparison; the model selector's page-count label
        // reads the same in both languages.
        std::set<std::string> same; // texts that are names in both languages
    };
    const Form forms[] = {
        {"login",
         [this] {
             return std::make_unique<ir::web::forms::WebLoginDialog>(run_.context().web(),
                                                                     run_.context().reporter());
         },
         {}},
        {"transfer",
         [this, text] {
             ir::device::TransferDialog::Hooks hooks;
             hooks.text = text;
             return std::make_unique<ir::device::TransferDialog>(run_.devices().bridge(),
                                                                 run_.context().transfer(), std::move(hooks));
         },
         {}},
        {"model selector",
         [this] {
             return std::make_unique<forms::ModelSelectorDialog>(run_.context().core(),
                                                                 run_.context().models());
         },
         {"labPageCounts.text"}},
    };
    for (const Form& form : forms) {
        // SCOPED_TRACE puts the form's name on every failure raised inside this pass of the loop.
        SCOPED_TRACE(form.name);
        const auto english = textsIn(kEnglish, form.make);
        const auto chinese = textsIn(kChinese, form.make);
        // Since the caption is always present, more than two entries means the form shows at least
        // two other texts; without this check, a nearly empty form would pass with nothing
        // compared.
        ASSERT_GT(english.size(), 2u);
        for (const auto& [where, shown] : english) {
            if (form.same.count(where) != 0) continue;
            const auto other = chinese.find(where);
            // A place shown in English but missing in Chinese fails outright, because no
            // comparison is possible.
            ASSERT_NE(other, chinese.end()) << where;
            EXPECT_NE(other->second.toStdString(), shown.toStdString()) << where;
        }
    }
}

// The box that waits for a remote to leave learning speaks the chosen language too.
TEST_F(FormLanguageTest, TheDeviceWaitBoxFollowsTheLanguage) {
    const auto make = [this] {
        return std::make_unique<ir::device::DeviceWaitDialog>(run_.devices().bridge(), run_.context().core());
    };
    const auto english = textsIn(kEnglish, make);
    const auto chinese = textsIn(kChinese, make);
    // Only the caption and the one label are compared here; count is checked first because at()
    // would throw on a missing key.
    for (const char* where : {"caption", "Label1.text"}) {
        ASSERT_EQ(english.count(where), 1u) << where;
        ASSERT_EQ(chinese.count(where), 1u) << where;
        EXPECT_NE(chinese.at(where).toStdString(), english.at(where).toStdString()) << where;
    }
    // The English label is checked word for word as the program shows it.
    EXPECT_EQ(english.at("Label1.text").toStdString(),
              "Please waiting for exit of the remote control till the led is off or plug USB cable again!");
}

// The transfer dialog is made once and kept for the run: shown after a change of language, it
// speaks the new one.
TEST_F(FormLanguageTest, TheKeptTransferDialogFollowsTheLanguage) {
    run_.context().core().LangIndex = kEnglish;
    ir::device::TransferDialog::Hooks hooks;
    hooks.text = [this](std::int32_t n) { return ir::core::GetLangMessage(run_.context().core(), n); };
    // The dialog is built once in English and kept, as in the run itself.
    ir::device::TransferDialog dialog(run_.devices().bridge(), run_.context().transfer(), std::move(hooks));
    const auto english = ShownTexts(&dialog);
    run_.context().core().LangIndex = kChinese;
    // A show event is sent by hand instead of showing the window, so the test only passes if the
    // dialog refreshes its texts on show rather than only at construction.
    QShowEvent show;
    QApplication::sendEvent(&dialog, &show);
    const auto chinese = ShownTexts(&dialog);
    // at() throws if the refreshed dialog no longer shows one of these places.
    for (const char* where : {"caption", "Label2.text", "Button1.text"})
        EXPECT_NE(chinese.at(where).toStdString(), english.at(where).toStdString()) << where;
}

} // namespace
