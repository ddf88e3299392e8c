/*
 * Drives ShareDownloadDialog and WebLoginDialog against the fake web service of WebFixture. A
 * shared list is downloaded, a failed run is watched, the login form's field checks are exercised,
 * and the register link is clicked. Message boxes never appear: the reporter's handler records
 * each one into messages_ for the tests to compare. Each test reads controls by their object names
 * through findChildNamed.
 */
#include "../core_forms/FormPicture.h"
#include "../web/WebFixture.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "core/MessageReporter.h"
#include "core/forms/WaitDialog.h"
#include "web/WebRequests.h"
#include "web/forms/ShareDownloadDialog.h"
#include "web/forms/WebLoginDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ir::web;
using namespace ir::web::forms;
using namespace ir::web::testing;
using ir::core::testing::savePicture;
using ir::fakes::findChildNamed;

namespace {

// Extends WebFixture so that message boxes are captured instead of shown.
class WebDialogsTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        // The handler receives text before caption but stores caption first, matching the
        // (caption, text) pairs the tests compare.
        reporter_.setHandler([this](std::string_view text, std::string_view caption) {
            messages_.emplace_back(std::string(caption), std::string(text));
        });
    }
    // Resets the reporter and the shared wait window before the base TearDown, so no handler
    // holding this fixture and no wait window outlives the test.
    void TearDown() override {
        reporter_.reset();
        ir::core::forms::resetWaitWindow();
        WebFixture::TearDown();
    }

    // (caption, text) of every box shown.
    std::vector<std::pair<std::string, std::string>> messages_;
};

TEST_F(WebDialogsTest, TheShareDialogClosesWithOkOnceTheListIsIn) {
    // Puts one shared list on the fake server whose model is "A1"; the dialog's download must turn
    // it into a single ShareIndexList entry.
    server_->codeLists().putShared("a", {"NUVASTO", "TV", "LG", "A1"}, "irremote", 2,
                                   deviceText("LG", "A1", "TV"));
    ShareDownloadDialog dialog(web());
    // listMode is set before show(), since showing the dialog starts the download.
    dialog.listMode = 1;
    EXPECT_EQ(dialog.windowTitle(), "Downloading share database");
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "labStatus")->text(), "Please wait...");
    savePicture(dialog, "frmDownShare");
    dialog.show();
    // The dialog closes itself with kResultOk once the list is in; no button press is needed.
    ASSERT_TRUE(processEventsUntil([&] { return dialog.result() == ShareDownloadDialog::kResultOk; }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(findChildNamed<QPushButton>(dialog, "BitBtn1")->isVisible());
    ASSERT_EQ(web().ShareIndexList.size(), 1u);
    EXPECT_EQ(web().ShareIndexList[0].xh, "A1");
}

TEST_F(WebDialogsTest, AFailedRunKeepsTheShareDialogOpenUntilTheButton) {
    // Pointing WebServiceRoot at DeadRoot makes the share download fail.
    web().WebServiceRoot = DeadRoot();
    ShareDownloadDialog dialog(web());
    dialog.listMode = 1;
    dialog.show();
    ASSERT_TRUE(processEventsUntil([&] {
        return findChildNamed<QPushButton>(dialog, "BitBtn1")->text() == "Close";
    })); // language text 42
    EXPECT_TRUE(dialog.isVisible());
    // The status label shows " Socket err:0" with its leading space as the failure text.
    EXPECT_EQ(findChildNamed<QLabel>(dialog, "labStatus")->text(), " Socket err:0");
    savePicture(dialog, "frmDownShare-failed");
    findChildNamed<QPushButton>(dialog, "BitBtn1")->click();
    EXPECT_EQ(dialog.result(), ShareDownloadDialog::kResultAbort);
}

// Pressing OK walks the form through an empty user name, a wrong password and the right password.
// Each step is checked through messages_, the dialog result and web().UserInfo.
TEST_F(WebDialogsTest, TheLoginDialogChecksItsFieldsAndLogsIn) {
    addUser("alice", "secret-pw-1");
    WebLoginDialog dialog(web(), reporter_);
    dialog.show();
    EXPECT_TRUE(findChildNamed<QCheckBox>(dialog, "CheckBox1")->isChecked());
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "edtUserName")->text(), "");
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "edtPasswd")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "edtUserName")->maxLength(), 20);
    savePicture(dialog, "frmInputWebInfo");

    // With an empty user name, OK only reports an Info message and does not attempt a login.
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], std::make_pair(std::string("Info"), std::string("Please enter the user name!")));

    findChildNamed<QLineEdit>(dialog, "edtUserName")->setText("alice");
    findChildNamed<QLineEdit>(dialog, "edtPasswd")->setText("wrong-pw");
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1], std::make_pair(std::string("Error"), std::string("Login failed!")));
    // A failed login leaves the dialog open so the user can try again.
    EXPECT_TRUE(dialog.isVisible());

    findChildNamed<QLineEdit>(dialog, "edtPasswd")->setText("secret-pw-1");
    findChildNamed<QPushButton>(dialog, "btnOk")->click();
    // A successful login adds no message box.
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(web().UserInfo.Logged);
    // The password field is cleared once the login succeeds.
    EXPECT_EQ(findChildNamed<QLineEdit>(dialog, "edtPasswd")->text(), "");
}

TEST_F(WebDialogsTest, TheRegisterLinkOpensTheRegistrationPageThroughThePrompts) {
    WebLoginDialog dialog(web(), reporter_);
    ir::fakes::FakePrompts prompts;
    dialog.setPrompts(prompts);
    dialog.show();
    auto* link = findChildNamed<QLabel>(dialog, "Label3");
    // A right click on the link must not open anything.
    QTest::mouseClick(link, Qt::RightButton);
    EXPECT_TRUE(prompts.addresses().empty());
    QTest::mouseClick(link, Qt::LeftButton);
    // A left click hands exactly RegisterAddress(web()) to the prompts and shows no message.
    EXPECT_EQ(prompts.addresses(), std::vector<std::string>{RegisterAddress(web())});
    EXPECT_TRUE(messages_.empty());
}

} // namespace
