/*
 * Tests account handling in the server from outside, through the fixture's HTTP helpers:
 * registration, client login, binding a PC to an account, and the browser management pages, plus
 * the password hashing helper called directly. Most tests register users first with registerUser
 * or newUser, then log in, and send the returned session cookie with later requests through
 * withCookie. Refused logins on the client route still answer 200 with id 0 and no cookie, while
 * missing parameters answer 400. Each TEST_F runs on its own fixture instance, and the password
 * test also reads the server's SQLite file from dataDir_ directly.
 */
#include "ServerFixture.h"
#include "server/Accounts.h"
#include "server/Passwords.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <sqlite3.h>

using namespace ir::server;
using ir::server::testing::ServerFixture;
using nlohmann::json;

namespace {

using AccountsTest = ServerFixture;

TEST_F(AccountsTest, LoginAnswersIdTypeCustomerAndACookie) {
    ASSERT_EQ(registerUser("li lei", "secret-1", 4321), 200);
    // The '+' in the query decodes to a space, so this matches the name registered with a space.
    auto res = get("/root/ClientLogin?LOGONNAME=li+lei&PASSWORD=secret-1&SOFTV=1.0.0.25");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const json reply = json::parse(res->body);
    EXPECT_GE(reply["id"].get<int>(), 1);
    EXPECT_EQ(reply["type"], 0);
    EXPECT_EQ(reply["guestno"], 4321);

    // The client keeps "Set-Cookie: " minus the header name, up to the first ";".
    const std::string setCookie = res->get_header_value("Set-Cookie");
    // rfind with position 0 only tests for a prefix: the header must start with "sid=".
    EXPECT_EQ(setCookie.rfind("sid=", 0), 0u) << setCookie;
    EXPECT_NE(setCookie.find("; Path=/root/"), std::string::npos);
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    // Keeps "sid=" and the token only, dropping the attributes after the first ';'.
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    // 4 bytes for "sid=" plus a 64-character token, so the kept cookie is 68 bytes.
    EXPECT_EQ(cookie.size(), 4u + 64u);

    // Names are matched without regard to case; each login opens its own session.
    const std::string again = login("LI LEI", "secret-1");
    // A non-empty result from login marks a successful login throughout these tests.
    EXPECT_FALSE(again.empty());
    EXPECT_NE(again, cookie);
}

TEST_F(AccountsTest, RefusedLoginsAnswerIdZeroWithoutACookie) {
    ASSERT_EQ(registerUser("hanmeimei", "right-pw"), 200);
    // Cases are a wrong password, an unknown name, an empty password, an empty name, and a
    // password that differs only in case. Names match without regard to case, but passwords must
    // match exactly.
    for (const char* query : {"LOGONNAME=hanmeimei&PASSWORD=wrong-pw", "LOGONNAME=nobody&PASSWORD=right-pw",
                              "LOGONNAME=hanmeimei&PASSWORD=", "LOGONNAME=&PASSWORD=right-pw",
                              "LOGONNAME=hanmeimei&PASSWORD=RIGHT-PW"}) {
        auto res = get(std::string("/root/ClientLogin?") + query + "&SOFTV=1.0.0.25");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << query;
        EXPECT_EQ(json::parse(res->body)["id"], 0) << query;
        EXPECT_FALSE(res->has_header("Set-Cookie")) << query;
    }
    // A parameter left out entirely is a malformed request (400). A parameter that is present but
    // empty is only a refused login (id 0).
    for (const char* query : {"LOGONNAME=hanmeimei", "PASSWORD=right-pw", ""}) {
        auto res = get(std::string("/root/ClientLogin?") + query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << query;
    }
}

TEST_F(AccountsTest, NamesArriveAsUtf8OrAsGb18030Bytes) {
    // "李雷" registered from a browser (UTF-8) logs in from a client that percent-encodes the
    // GB18030 bytes of its text.
    ASSERT_EQ(registerUser("\xE6\x9D\x8E\xE9\x9B\xB7", "pass-word"), 200);
    // The same name sent as percent-encoded GB18030 bytes must find the account stored from UTF-8;
    // an id of at least 1 shows the lookup succeeded.
    auto gb = get("/root/ClientLogin?LOGONNAME=%C0%EE%C0%D7&PASSWORD=pass-word");
    ASSERT_TRUE(gb);
    EXPECT_GE(json::parse(gb->body)["id"].get<int>(), 1);
    EXPECT_FALSE(login("\xE6\x9D\x8E\xE9\x9B\xB7", "pass-word").empty());
}

TEST_F(AccountsTest, RegistrationRules) {
    struct Case {
        std::string name, password;
        int guestno;
        int status;
    };
    // The rules shown: names must be non-empty, at most 20 characters and free of tabs. Passwords
    // need at least 6 characters. The customer number runs up to 65535. A name already taken in
    // another case gives 409.
    const Case cases[] = {
        {"ok-user", "123456", 0, 200},
        {"OK-USER", "123456", 0, 409},
        {"", "123456", 0, 400},
        {"twenty-one-characters", "123456", 0, 400},
        {"twenty-characters-ok", "123456", 0, 200},
        {"short-pw", "12345", 0, 400},
        {"bad\tname", "123456", 0, 400},
        {"big-customer", "123456", 65536, 400},
        {"max-customer", "123456", 65535, 200},
    };
    // The cases share one server and run in order, so "OK-USER" gets 409 only because "ok-user"
    // was registered just before it.
    for (const auto& c : cases)
        EXPECT_EQ(registerUser(c.name, c.password, c.guestno), c.status) << c.name;
}

TEST_F(AccountsTest, PasswordsAreStoredAsSaltedSlowHashes) {
    const std::string password = "Clear-Text-Pw-7731";
    ASSERT_EQ(registerUser("first", password), 200);
    ASSERT_EQ(registerUser("second", password), 200);
    // A successful login first proves the stored record verifies, so the checks below look at a
    // hash that works.
    ASSERT_FALSE(login("first", password).empty());

    // No file of the database holds the clear text (journal files included).
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_)) {
        // A prefix match keeps the database file and any sibling whose name extends it, such as
        // journal files.
        if (entry.path().filename().string().rfind(IrServer::kDatabaseName, 0) != 0) continue;
        const std::string bytes = readFile(entry.path());
        EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("Clear-Text"), std::string::npos) << entry.path();
    }

    // The file is opened read-only so the test cannot change the server's data.
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((dataDir_ / IrServer::kDatabaseName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // ORDER BY id returns the rows in registration order, "first" then "second".
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pw_salt, pw_hash, pw_iterations FROM users ORDER BY id", -1, &st,
                                 nullptr),
              SQLITE_OK);
    std::vector<std::string> salts, hashes;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Salt and hash are binary blobs, so they are copied with their byte counts rather than
        // read as C strings.
        const std::string salt(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                               sqlite3_column_bytes(st, 0));
        const std::string hash(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                               sqlite3_column_bytes(st, 1));
        const int iterations = sqlite3_column_int(st, 2);
        EXPECT_GE(iterations, 100000);
        EXPECT_GE(salt.size(), 16u);
        // The stored hash is PBKDF2-HMAC-SHA256 of the password under that salt.
        unsigned char expected[32];
        // The hash is recomputed with the record's own salt and iteration count. PKCS5_PBKDF2_HMAC
        // returns 1 on success.
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                    reinterpret_cast<const unsigned char*>(salt.data()),
                                    static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof expected,
                                    expected),
                  1);
        EXPECT_EQ(hash, std::string(reinterpret_cast<char*>(expected), sizeof expected));
        salts.push_back(salt);
        hashes.push_back(hash);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Exactly two users were registered here, so exactly two rows must come back.
    ASSERT_EQ(salts.size(), 2u);
    EXPECT_NE(salts[0], salts[1]) << "a random salt per user";
    EXPECT_NE(hashes[0], hashes[1]) << "the same password stores differently";
}

TEST(PasswordsTest, VerifyRejectsWrongPasswordsAndDamagedRecords) {
    // Passwords is called without any server. Verification must fail for a one-letter case change,
    // for an empty password, and for the right password against a damaged record.
    const PasswordHash stored = Passwords::hash("pw-one");
    EXPECT_TRUE(Passwords::verify("pw-one", stored));
    EXPECT_FALSE(Passwords::verify("pw-onE", stored));
    EXPECT_FALSE(Passwords::verify("", stored));

    PasswordHash shortHash = stored;
    shortHash.hash.pop_back();
    EXPECT_FALSE(Passwords::verify("pw-one", shortHash));
    PasswordHash cheap = stored;
    cheap.iterations = 1;
    EXPECT_FALSE(Passwords::verify("pw-one", cheap)) << "a record with too few iterations is not trusted";
}

// SpiderSetUser binds the PCID to the user of the session cookie. The USERID parameter is not used
// to pick the user, as the later call with USERID=-1 shows.
TEST_F(AccountsTest, BindingAPcNeedsTheCookieAndIgnoresUserId) {
    const std::string alice = newUser("alice");
    const std::string bob = newUser("bob");
    const auto aliceId =
        json::parse(get("/root/ClientLogin?LOGONNAME=alice&PASSWORD=pass-alice")->body)["id"];
    const auto bobId = json::parse(get("/root/ClientLogin?LOGONNAME=bob&PASSWORD=pass-bob")->body)["id"];

    // Both a request with no cookie and one with an unknown sid answer 401.
    auto anonymous = get("/root/SpiderSetUser?PCID=abc123&USERID=" + to_string(aliceId));
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    auto forged =
        get("/root/SpiderSetUser?PCID=abc123&USERID=" + to_string(aliceId), withCookie("sid=forged"));
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);

    // Bob claims to be Alice: the PC is bound to Bob, whose cookie it is.
    auto claimed = get("/root/SpiderSetUser?PCID=abc123&USERID=" + to_string(aliceId), withCookie(bob));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->status, 200);
    // pcCount counts PCs bound to a user id; the bind went to the cookie's owner, not to the
    // claimed id.
    EXPECT_EQ(server_->accounts().pcCount(aliceId.get<std::int64_t>()), 0);
    EXPECT_EQ(server_->accounts().pcCount(bobId.get<std::int64_t>()), 1);

    auto again = get("/root/SpiderSetUser?PCID=abc123&USERID=-1", withCookie(bob));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(server_->accounts().pcCount(bobId.get<std::int64_t>()), 1) << "binding twice keeps one binding";
    // A valid cookie without PCID is still a bad request.
    auto noPc = get("/root/SpiderSetUser?USERID=1", withCookie(alice));
    ASSERT_TRUE(noPc);
    EXPECT_EQ(noPc->status, 400);
}

TEST_F(AccountsTest, BrowserPages) {
    // The registration page is HTML with a form that posts to "Register".
    auto registration = get("/root/default");
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->status, 200);
    EXPECT_NE(registration->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(registration->body.find("action=\"Register\""), std::string::npos);

    // The password used below follows the "pass-" plus name pattern also seen in the binding test.
    // Its angle brackets test escaping on the page.
    const std::string cookie = newUser("web<user>");
    ASSERT_GT(upload(cookie, deviceText("<script>alert(1)</script>", "M&M", "TV")), 0);

    // The management page the program opens: values not encoded beyond the URL's own rules.
    auto page = get("/root/Login?LogonName=web%3Cuser%3E&PlainPassword=pass-web%3Cuser%3E");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_FALSE(page->get_header_value("Set-Cookie").empty());
    EXPECT_NE(page->body.find("web&lt;user&gt;"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "outside texts are escaped";
    EXPECT_NE(page->body.find("M&amp;M"), std::string::npos);

    // With the cookie the list shows without the password again.
    auto again = get("/root/Login", withCookie(cookie));
    ASSERT_TRUE(again);
    EXPECT_NE(again->body.find("M&amp;M"), std::string::npos);

    // Unlike ClientLogin, this browser route answers a wrong password with 401.
    auto wrong = get("/root/Login?LogonName=web%3Cuser%3E&PlainPassword=nope");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));

    // The same credentials also work as a urlencoded form body on POST.
    auto form = post("/root/Login", "LogonName=web%3Cuser%3E&PlainPassword=pass-web%3Cuser%3E", {},
                     "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("M&amp;M"), std::string::npos);
}

} // namespace
