#include "../core_forms/FormPicture.h"
#include "../web/WebFixture.h"
#include "core/MessageReporter.h"
#include "core/forms/WaitDialog.h"
#include "web/forms/ShareDownloadDialog.h"
#include "web/forms/WebLoginDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace ir::web;
using namespace ir::web::forms;
using namespace ir::web::testing;
using ir::core::testing::savePicture;

namespace {

class WebDialogsTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        reporter_.setHandler([this](std::string_view text, std::string_view caption) {
            messages_.emplace_back(std::string(caption), std::string(text));
        });
    }
    void TearDown() override {
        reporter_.reset();
        ir::core::forms::resetWaitWindow();
        WebFixture::TearDown();
    }

    // (caption, text) of every box shown.
    std::vector<std::pair<std::string, std::string>> messages_;
};

TEST_F(WebDialogsTest, TheShareDialogClosesWithOkOnceTheListIsIn) {
    server_->codeLists().putShared("a", {"NUVASTO", "TV", "LG", "A1"}, "irremote", 2,
                                   deviceText("LG", "A1", "TV"));
    ShareDownloadDialog dialog(web());
    dialog.listMode = 1;
    EXPECT_EQ(dialog.windowTitle(), "Downloading share database");
    EXPECT_EQ(dialog.statusLabel->text(), "Please wait...");
    savePicture(dialog, "frmDownShare");
    dialog.show();
    ASSERT_TRUE(processEventsUntil([&] { return dialog.result() == ShareDownloadDialog::kResultOk; }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.abortButton->isVisible());
    ASSERT_EQ(web().ShareIndexList.size(), 1u);
    EXPECT_EQ(web().ShareIndexList[0].xh, "A1");
}

TEST_F(WebDialogsTest, AFailedRunKeepsTheShareDialogOpenUntilTheButton) {
    web().WebServiceRoot = DeadRoot();
    ShareDownloadDialog dialog(web());
    dialog.listMode = 1;
    dialog.show();
    ASSERT_TRUE(
        processEventsUntil([&] { return dialog.abortButton->text() == "Close"; })); // language text 42
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.statusLabel->text(), " Socket err:0");
    savePicture(dialog, "frmDownShare-failed");
    dialog.abortButton->click();
    EXPECT_EQ(dialog.result(), ShareDownloadDialog::kResultAbort);
}

TEST_F(WebDialogsTest, TheLoginDialogChecksItsFieldsAndLogsIn) {
    addUser("alice", "secret-pw-1");
    WebLoginDialog dialog(web(), reporter_);
    dialog.show();
    EXPECT_TRUE(dialog.rememberMe->isChecked());
    EXPECT_EQ(dialog.userNameEdit->text(), "");
    EXPECT_EQ(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.userNameEdit->maxLength(), 20);
    savePicture(dialog, "frmInputWebInfo");

    dialog.okButton->click();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], std::make_pair(std::string("Info"), std::string("Please enter the user name!")));

    dialog.userNameEdit->setText("alice");
    dialog.passwordEdit->setText("wrong-pw");
    dialog.okButton->click();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1], std::make_pair(std::string("Error"), std::string("Login failed!")));
    EXPECT_TRUE(dialog.isVisible());

    dialog.passwordEdit->setText("secret-pw-1");
    dialog.okButton->click();
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(web().UserInfo.Logged);
    EXPECT_EQ(dialog.passwordEdit->text(), "");
}

} // namespace
