// The main window's Help, About and Update menu items over a copy of the staged program folder.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "main/forms/AboutDialog.h"
#include "main/forms/MainWindow.h"
#include "web/WebState.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMetaObject>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace ir::main;
using ir::main::forms::AboutDialog;
using ir::main::forms::MainWindow;
using ir::main::test::AppCopy;

namespace fs = std::filesystem;

namespace {

// Fixture: a MainWindow built over a copy of the program folder, with fake prompts that record the
// messages shown, the addresses opened and the dialogs answered.
class MainWindowHelpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The copied folder's data is loaded into the context before the window is made, so the
        // window reads help pages, pictures and config from the copy.
        ir::main::test::LoadRun(run_.context(), app_.path());
        run_.context().core().UsbMode = 0;
        // The window is handed the fake prompts, so its messages, dialogs and opened links are
        // recorded there rather than shown.
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
    }
    void TearDown() override {
        // The window writes its layout into the program folder's config.ini as it closes.
        window_.reset();
        // The run is ended only after the window, which was built on its context, is gone.
        run_.end();
    }
    // The ASSERTs return from this helper only, so a missing or disabled action is reported but
    // the calling test carries on.
    void trigger(const char* name) {
        QAction* action = window_->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    // Message n in the current language with its arguments filled in; the tests compare against
    // these, so the expectations follow the language data rather than fixed strings.
    std::string text(std::int32_t n, std::initializer_list<std::string_view> args = {}) {
        return ir::core::GetLangMessage(run_.context().core(), n, args);
    }
    // The about box as the window runs it: handed to hook, then shown modally.
    void runAbout(std::function<void(QDialog*)> hook) {
        // The hook runs before exec, so it can check the dialog and queue the key that ends exec;
        // the answer is true only when the dialog was accepted.
        prompts_.answerDialog([hook = std::move(hook)](QDialog& dialog) {
            hook(&dialog);
            return dialog.exec() == QDialog::Accepted;
        });
    }
    // The window's messages: text and caption.
    std::vector<std::pair<std::string, std::string>> shown() const {
        std::vector<std::pair<std::string, std::string>> out;
        // Only Tell entries count, so other kinds of prompt never appear in the result.
        for (const auto& s : prompts_.shown)
            if (s.kind == ir::fakes::FakePrompts::Kind::Tell) out.emplace_back(s.text, s.caption);
        return out;
    }
    ir::main::test::TestRun run_;
    AppCopy app_;
    ir::fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace

TEST_F(MainWindowHelpTest, HelpOpensTheFamilysPageFromTheHelpFolder) {
    // Each family has its own page name: mode 1 takes message 69, mode 0 message 50.
    for (std::int32_t usbMode : {0, 1}) {
        run_.context().core().UsbMode = usbMode;
        prompts_.clear();
        trigger("mnuHelpContents");
        const std::string name = text(usbMode == 1 ? 69 : 50);
        ASSERT_EQ(prompts_.addresses().size(), 1u) << usbMode;
        // The address must be the canonical path inside Help, so the page has to exist there.
        EXPECT_EQ(prompts_.addresses()[0], fs::canonical(app_.path() / "Help" / name).string());
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(MainWindowHelpTest, HelpRefusesAPageLinkedOutsideTheHelpFolderAndNamesAMissingOne) {
    const std::string name = text(50);
    const fs::path page = app_.path() / "Help" / name;
    // With the page removed, message 277 names it; a symlink to config.ini, outside Help, then
    // gets message 278, and neither case opens an address.
    fs::remove(page);
    trigger("mnuHelpContents");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].first, text(277, {name}));

    fs::create_symlink(app_.path() / "config.ini", page);
    trigger("mnuHelpContents");
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].first, text(278, {name}));
    EXPECT_TRUE(prompts_.addresses().empty());
}

TEST_F(MainWindowHelpTest, AboutShowsTheDataLineAndPictureAndEscapeClosesIt) {
    bool seen = false;
    runAbout([&](QDialog* dialog) {
        seen = true;
        auto* about = qobject_cast<AboutDialog*>(dialog);
        ASSERT_NE(about, nullptr);
        using ir::fakes::findChildNamed;
        const QLabel* dataValue = findChildNamed<QLabel>(about, "labUpdate");
        const QLabel* dataCaption = findChildNamed<QLabel>(about, "Label2");
        const QLabel* picture = findChildNamed<QLabel>(about, "Image1");
        EXPECT_EQ(about->objectName(), QStringLiteral("FrmAbout"));
        EXPECT_EQ(dataValue->text().toStdString(),
                  "19/09/2020" + text(91) + std::to_string(run_.context().factoryDb().CodeCount()));
        EXPECT_TRUE(about->pictureShown());
        // The data value must start at least 4 pixels to the right of its caption's right edge.
        EXPECT_GE(dataValue->x(), dataCaption->x() + dataCaption->width() + 4);
        // The lines stand under the picture, and a button closes the box.
        EXPECT_GE(findChildNamed<QLabel>(about, "labVersions")->y(), picture->y() + picture->height());
        EXPECT_GE(about->height(), findChildNamed<QLabel>(about, "labemail")->y());
        EXPECT_NE(about->findChild<QDialogButtonBox*>(QStringLiteral("btnClose")), nullptr);
        // The links open through the window's prompts.
        auto* mail = findChildNamed<QLabel>(about, "labemail");
        mail->setText(QStringLiteral("help@example.com"));
        QTest::mouseClick(mail, Qt::LeftButton);
        auto* web = findChildNamed<QLabel>(about, "labNetAddress");
        web->setText(QStringLiteral("www.example.com"));
        QTest::mouseClick(web, Qt::LeftButton);
        // The Escape is queued so it arrives once exec's event loop runs; a key sent before exec
        // starts could not close the box.
        QMetaObject::invokeMethod(
            dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); }, Qt::QueuedConnection);
    });
    trigger("mnuAbout");
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompts_.addresses(),
              (std::vector<std::string>{"mailto:help@example.com", "http://www.example.com"}));
}

TEST_F(MainWindowHelpTest, AboutDropsAPictureThatDoesNotLoad) {
    const fs::path picture = app_.path() / "Help" / "images" / "about.jpg";
    // Cut to 10 bytes the picture no longer loads, and the box must then report no picture shown.
    fs::resize_file(picture, 10);
    bool seen = false;
    runAbout([&](QDialog* dialog) {
        seen = true;
        EXPECT_FALSE(static_cast<AboutDialog*>(dialog)->pictureShown());
        QMetaObject::invokeMethod(
            dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); }, Qt::QueuedConnection);
    });
    trigger("mnuAbout");
    EXPECT_TRUE(seen);
}

TEST_F(MainWindowHelpTest, UpdateWithNothingNewSaysSo) {
    // Nothing listens there: a failed check counts as nothing newer.
    run_.context().web().core().UpdateBaseUrl = "http://127.0.0.1:9/update/";
    trigger("mnuUpdate");
    ASSERT_EQ(shown().size(), 1u);
    // One message only: text 29 with caption 44.
    EXPECT_EQ(shown()[0], std::make_pair(text(29), text(44)));
}
