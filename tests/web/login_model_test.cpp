/*
 * Tests WebLoginModel: the remembered name shown from saved settings, the input checks, the login
 * query string, and what a login saves or removes. Settings are read and written through
 * RegReadString and RegWriteString under kLoginSettingsKey in core_.UserSettingsFile. WebFixture
 * supplies the service, and addUser creates the accounts that the logins use.
 */
#include "LocalHttpServer.h"
#include "WebFixture.h"
#include "core/UserRegistry.h"
#include "web/WebLoginModel.h"

using namespace ir::web;
using namespace ir::web::testing;
using ir::core::RegReadString;
using ir::core::RegWriteString;

namespace {

class LoginModelTest : public WebFixture {
  protected:
    // The raw settings file text, searched for password traces anywhere in it.
    std::string settingsText() const { return readFile(core_.UserSettingsFile); }
};

TEST_F(LoginModelTest, ANewInstallationTicksRememberMeWithEmptyEdits) {
    // With no settings file, Remember defaults to on and the name is empty.
    const auto remembered = WebLoginModel(web()).LoadRemembered();
    EXPECT_TRUE(remembered.Remember);
    EXPECT_EQ(remembered.UserName, "");
}

TEST_F(LoginModelTest, TheRememberedNameShowsOnlyWhileRememberMeIsOn) {
    ASSERT_TRUE(RegWriteString(core_, kLoginSettingsKey, "KastrelUser", "alice"));
    ASSERT_TRUE(RegWriteString(core_, kLoginSettingsKey, "KastrelMormot", "1"));
    EXPECT_EQ(WebLoginModel(web()).LoadRemembered().UserName, "alice");
    // With "KastrelMormot" set to "0", the saved name "alice" is no longer returned.
    ASSERT_TRUE(RegWriteString(core_, kLoginSettingsKey, "KastrelMormot", "0"));
    const auto remembered = WebLoginModel(web()).LoadRemembered();
    EXPECT_FALSE(remembered.Remember);
    EXPECT_EQ(remembered.UserName, "");
}

TEST_F(LoginModelTest, BlankFieldsAreRefusedBeforeAnyRequest) {
    // Whitespace-only input counts as blank, and the name is checked before the password.
    auto problem = WebLoginModel(web()).CheckInput(" \t", "pw");
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->Text, "Please enter the user name!");
    EXPECT_EQ(problem->Caption, "Info");
    problem = WebLoginModel(web()).CheckInput("alice", "  ");
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->Text, "Please enter the password!");
    // Surrounding spaces are not refused; only blank input is.
    EXPECT_FALSE(WebLoginModel(web()).CheckInput(" alice ", "pw").has_value());
}

TEST_F(LoginModelTest, TheQueryHoldsTheTrimmedEncodedValues) {
    // Values are trimmed first, then form-encoded: & becomes %26, = becomes %3D and a space
    // becomes +.
    EXPECT_EQ(WebLoginModel::LoginQuery("  A&B Co ", " p=1 2 "), "LOGONNAME=A%26B+Co&PASSWORD=p%3D1+2");
}

TEST_F(LoginModelTest, ALoginRemembersTheNameButNeverThePassword) {
    // A password an older version left behind.
    std::filesystem::create_directories(core_.UserSettingsFile.parent_path());
    // Seeds a stale password entry, so the test shows that a login removes it rather than merely
    // not writing a new one.
    std::ofstream(core_.UserSettingsFile) << "[SOFTWARE\\Tessal]\nKastrelPswd=old-secret\n";
    const std::int64_t id = addUser("alice", "secret-pw-1");
    std::string error;
    // The leading and trailing spaces are trimmed before the login is sent, so these padded values
    // still succeed.
    ASSERT_TRUE(WebLoginModel(web()).Login(" alice", "secret-pw-1 ", true, error)) << error;
    EXPECT_EQ(web().UserInfo.UserName, "alice");
    EXPECT_EQ(web().UserInfo.ID, id);
    EXPECT_EQ(RegReadString(core_, kLoginSettingsKey, "KastrelMormot"), "1");
    EXPECT_EQ(RegReadString(core_, kLoginSettingsKey, "KastrelUser"), "alice");
    const std::string settings = settingsText();
    EXPECT_EQ(settings.find("secret-pw-1"), std::string::npos);
    EXPECT_EQ(settings.find("old-secret"), std::string::npos);
    EXPECT_EQ(settings.find("KastrelPswd"), std::string::npos);
    // The PC is bound to the user in the background.
    jobs().waitAll();
    EXPECT_EQ(server_->accounts().pcCount(id), 1);
}

TEST_F(LoginModelTest, WithoutRememberMeTheNameIsForgotten) {
    ASSERT_TRUE(RegWriteString(core_, kLoginSettingsKey, "KastrelUser", "bob"));
    addUser("bob", "secret-pw-2");
    std::string error;
    ASSERT_TRUE(WebLoginModel(web()).Login("bob", "secret-pw-2", false, error));
    EXPECT_EQ(RegReadString(core_, kLoginSettingsKey, "KastrelMormot"), "0");
    EXPECT_EQ(RegReadString(core_, kLoginSettingsKey, "KastrelUser"), "");
}

TEST_F(LoginModelTest, AFailedLoginSaysWhyAndRemembersNothing) {
    addUser("carol", "secret-pw-3");
    std::string error;
    EXPECT_FALSE(WebLoginModel(web()).Login("carol", "wrong-pw", true, error));
    EXPECT_EQ(error, "Login failed!");
    // A failed login does not even create the settings file.
    EXPECT_FALSE(std::filesystem::exists(core_.UserSettingsFile));

    // An unreachable service gives the same message as a wrong password.
    web().WebServiceRoot = DeadRoot();
    EXPECT_FALSE(WebLoginModel(web()).Login("carol", "secret-pw-3", true, error));
    EXPECT_EQ(error, "Login failed!");

    LocalHttpServer local;
    local.server().Get("/root/ClientLogin", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/plain");
    });
    local.start();
    web().WebServiceRoot = local.root();
    EXPECT_FALSE(WebLoginModel(web()).Login("carol", "secret-pw-3", true, error));
    // An empty 200 reply gives a different error text, carrying the status code.
    EXPECT_EQ(error, " Socket err:200");
    EXPECT_FALSE(web().UserInfo.Logged);
}

} // namespace
