// The web side of the editors against the real web service: the tips page comes through the web
// client and shows (a page the service does not have shows the failure, not an empty window); the
// uploaded-text editor saves its owner's code and shows the service's refusal of another's.

#include "FakePrompts.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "library/forms/TextEditorDialog.h"
#include "library/forms/TipsBrowser.h"
#include "library/forms/TipsPageWindow.h"
#include "server/Accounts.h"
#include "server/DeviceTextHeader.h"
#include "server/IrServer.h"
#include "server/Uploads.h"
#include "web/WebLoginModel.h"
#include "web/WebRequests.h"
#include "web/WebState.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ir;
using namespace ir::library::forms;

namespace {

// Each test gets a folder keyed by process id, a real server on a free local port, and web state
// pointed at that server.
class TipsPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tips_page_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "app" / "data");
        core_.AppPath = dir_ / "app";
        core_.LangIndex = 1;
        web_.attach(core_, factoryDb_, jobs_);
        // Port 0 lets the server choose a free port. start returns it, and a non-positive result
        // stops the test.
        server_ = std::make_unique<server::IrServer>(dir_ / "server", server::ServerLimits{});
        port_ = server_->start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        web_.WebServiceRoot = "http://127.0.0.1:" + std::to_string(port_) + "/root/";
        web_.CustomerNumber = kCustomer;
        // A minimal language file for LangIndex 1. con_str043 supplies the Saved on the server.
        // text that the editor test expects back.
        std::ofstream(dir_ / "app" / "data" / "Language.ini", std::ios::binary)
            << "[1]\r\ncon_str015=Please wait...\r\ncon_str043=Saved on the server.\r\n";
    }

    static constexpr std::uint16_t kCustomer = 7;

    // Stores an upload straight on the server as the given user of customer kCustomer, after
    // parsing the header from the text. Returns the new upload's id.
    std::int64_t upload(std::int64_t userId, const std::string& text) {
        server::UserRecord user;
        user.id = userId;
        user.guestno = kCustomer;
        const auto header = server::ReadDeviceTextHeader(text);
        EXPECT_TRUE(header.has_value());
        return server_->uploads().add(user, *header, text);
    }
    // Registers name with the password pass-name, expects that to succeed, and returns the id that
    // checkLogin gives back.
    std::int64_t addUser(const std::string& name) {
        EXPECT_EQ(server_->accounts().registerUser(name, "pass-" + name, kCustomer),
                  server::RegisterResult::Ok);
        return server_->accounts().checkLogin(name, "pass-" + name)->id;
    }
    // A device text with one Power button and CRLF line endings, so two uploads differ only in the
    // Model= line.
    static std::string deviceText(const std::string& model) {
        return "FileFormat=NUVASTO\r\nRemote control descripe=:  \r\nkeymap=universal\r\n  Device=TV\r\n"
               "  Brand=Acme\r\n  Model=" +
               model +
               "\r\n\r\nButton's counts=1\r\n0,Power=0051 4 FB 8\r\n\r\n********device file "
               "end********\r\n\r\n";
    }
    // The server is stopped before it is destroyed, and both happen before its folder is removed.
    void TearDown() override {
        server_->stop();
        server_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    core::CoreState core_;
    core::FactoryDb factoryDb_;
    web::WebState web_;
    web::BackgroundJobs jobs_;
    std::unique_ptr<server::IrServer> server_;
    int port_ = -1;
};

} // namespace

TEST_F(TipsPageTest, TheServicesTipsPageIsShown) {
    TipsPageWindow window(web_);
    // pageLoaded carries a success flag as its first argument, which is read after the wait.
    QSignalSpy loaded(&window, &TipsPageWindow::pageLoaded);
    window.load();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.front().front().toBool());
    EXPECT_TRUE(window.browser->toPlainText().contains(QStringLiteral("Upload a code set")))
        << window.browser->toPlainText().toStdString();
}

TEST_F(TipsPageTest, AMissingPageShowsWhyNotAnEmptyWindow) {
    TipsPageWindow window(web_);
    QSignalSpy loaded(&window, &TipsPageWindow::pageLoaded);
    // The service does not have none.html, so the window must report failure and show the 404 in
    // the browser text.
    window.load(QString::fromStdString(web_.WebServiceRoot + "static/none.html"));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(loaded.front().front().toBool());
    EXPECT_TRUE(window.browser->toPlainText().contains(QStringLiteral("404")))
        << window.browser->toPlainText().toStdString();
}

TEST_F(TipsPageTest, TheTextEditorSavesOwnCodesAndShowsARefusal) {
    // The foreign upload is stored under another user before erin logs in; only erin's own upload
    // may be saved.
    const std::int64_t foreign = upload(addUser("other"), deviceText("A"));
    const std::int64_t me = addUser("erin");
    std::string error;
    // Logging in through the client puts erin's session into web_, and save() then acts as her.
    web::ClientLoginRequest(web_, web::WebLoginModel::LoginQuery("erin", "pass-erin"), error);
    ASSERT_TRUE(web_.UserInfo.Logged) << error;
    const std::int64_t own = upload(me, deviceText("B"));

    TextEditorDialog dialog(web_);
    fakes::FakePrompts prompts;
    dialog.setPrompts(prompts);
    // uploadId picks which server upload save() writes to.
    dialog.uploadId = own;
    dialog.setText(QString::fromStdString(deviceText("B2")));
    EXPECT_TRUE(dialog.save());
    EXPECT_EQ(prompts.messages().back(), "Saved on the server.");
    EXPECT_TRUE(dialog.save()); // unchanged: sent again
    std::string text;
    // Reading the upload back shows that the edited text reached the server.
    ASSERT_TRUE(web::GetUploadInfo(web_, own, error, text));
    EXPECT_NE(text.find("Model=B2"), std::string::npos) << text;

    dialog.uploadId = foreign;
    // Saving someone else's upload fails and shows the service's refusal. Three messages in all
    // are expected after the two saves and this refused one.
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(prompts.messages().back(), "This code belongs to another user.");
    EXPECT_EQ(prompts.messages().size(), 3u);
}
