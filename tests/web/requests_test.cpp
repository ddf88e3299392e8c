/*
 * Exercises the client's web requests, mostly against the fixture's service. Where a test needs
 * replies that service never gives, it uses a local httplib server whose handlers record each
 * request. Requests read their root, customer number, PC identifier and login cookie from the
 * shared web and core state, so tests set those first. A login stores the cookie in UserInfo, and
 * later upload, edit and download calls send it along. Failures mostly come back as " Socket err:"
 * plus the HTTP status, or leave outputs untouched when no answer arrives at all. Background
 * requests run as jobs that tests drain with waitAll or end with stopAll.
 */
#include "LocalHttpServer.h"
#include "WebFixture.h"
#include "base/Compression.h"
#include "base/TextCodec.h"
#include "core/FileVersion.h"
#include "server/CodeLists.h"
#include "server/Uploads.h"
#include "web/PcBindThread.h"
#include "web/WebLoginModel.h"
#include "web/WebRequests.h"
#include "web/WebText.h"

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// The customer number the fixture's users are given; news requests send it as guestid.
constexpr std::uint16_t kCustomer = 7;

class RequestsTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        web().CustomerNumber = kCustomer;
        // A fixed 64-digit identifier lets request targets that carry it as vid be compared
        // exactly.
        core_.PcIdentifier = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
    }

    // An account, logged in through the client.
    std::int64_t loginAs(const std::string& name, std::int64_t guestno = kCustomer) {
        // Passwords follow the pass-<name> pattern handed to addUser, so the login matches; the
        // EXPECTs make a failed login show up in the calling test.
        const std::int64_t id = addUser(name, "pass-" + name, guestno);
        std::string error;
        ClientLoginRequest(web(), WebLoginModel::LoginQuery(name, "pass-" + name), error);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(web().UserInfo.Logged);
        return id;
    }

    // Stores a code set the way a logged-in client uploads it; its id.
    std::int64_t uploadAs(std::int64_t userId, const std::string& text) {
        // Goes straight to the server's upload store instead of over HTTP, with a user record
        // built by hand; the text must carry a device header for ReadDeviceTextHeader to yield
        // one.
        ir::server::UserRecord user;
        user.id = userId;
        user.guestno = kCustomer;
        const auto header = ir::server::ReadDeviceTextHeader(text);
        EXPECT_TRUE(header.has_value());
        return server_->uploads().add(user, *header, text);
    }

    // Points the client at a local server with the handlers a test gives.
    void useLocal() {
        // The client's root is switched only after the local server has started.
        local_.start();
        web().WebServiceRoot = local_.root();
    }

    LocalHttpServer local_;
};

// --- news ---

TEST_F(RequestsTest, NewsCountsTheCustomersCodesAndCarriesTheFlags) {
    // Two uploads by the customer's user give UpCount 2, the one shared list entry gives RawCount
    // 1, and the two settings set to 1 come back as flags.
    const std::int64_t user = addUser("owner", "pass-owner", kCustomer);
    uploadAs(user, deviceText("Sony", "RM-1", "TV"));
    uploadAs(user, deviceText("Sony", "RM-2", "TV"));
    ir::server::DeviceTextHeader shared{"NUVASTO", "TV", "LG", "AKB1"};
    server_->codeLists().putShared("seed-1", shared, "irremote", 0, deviceText("LG", "AKB1", "TV"));
    server_->codeLists().setSetting(ir::server::CodeLists::kTips, 1);
    server_->codeLists().setSetting(ir::server::CodeLists::kShowAll, 1);
    // sys is the first word of the served remote.db.
    const std::vector<std::uint8_t> remoteDb = {0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0};
    // The file is stored zlib-compressed in the service's static folder. Read back little-endian,
    // the bytes 04 03 02 01 give the sys value 0x01020304 checked below.
    const auto zlib = ir::base::deflateAll(remoteDb, ir::base::ZFormat::Zlib);
    std::ofstream(dir_ / "server" / "static" / "remote.db", std::ios::binary)
        .write(reinterpret_cast<const char*>(zlib.data()), static_cast<std::streamsize>(zlib.size()));

    HttpClient client;
    NewsCounters counters;
    std::optional<NewsAnswerFlags> flags;
    // Passing true adds the program version to the request, as the next-but-one test shows.
    ASSERT_TRUE(CheckServerNewInfo(web(), client, counters, true, flags));
    EXPECT_EQ(counters.UpCount, 2);
    EXPECT_EQ(counters.RawCount, 1);
    EXPECT_EQ(counters.sys, 0x01020304);
    ASSERT_TRUE(flags.has_value());
    EXPECT_TRUE(flags->ShowTipsPage);
    EXPECT_TRUE(flags->ShowAllShares);
    // It asked for gzip and got it.
    EXPECT_TRUE(client.replyIsGzip());
}

// Only sys decides whether the counters are taken, while the flags are read either way. In these
// cases tips and ShowAll of 1, 2 or 3 read as true, and -1, 0 or a missing field as false; a null
// UpCount also refuses the counters.
TEST_F(RequestsTest, NewsRepliesAreReadAsThePartsOfTheAnswerSay) {
    std::string reply;
    local_.server().Get("/root/ClientNewInfo", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.set_content(reply, "application/json; charset=utf-8");
    });
    useLocal();
    const struct {
        const char* reply;
        bool result;
        bool tips;
        bool showAll;
    } cases[] = {
        // Without "sys" the counters are not taken, but the flags still are.
        {R"({"UpCount":1,"RawCount":2,"tips":1,"ShowAll":3})", false, true, true},
        {R"({"UpCount":1,"RawCount":2,"sys":3,"tips":-1,"ShowAll":0})", true, false, false},
        {R"({"UpCount":1,"RawCount":2,"sys":3})", true, false, false},
        {R"({"UpCount":null,"RawCount":2,"sys":3,"tips":2})", false, true, false},
    };
    for (const auto& c : cases) {
        reply = c.reply;
        HttpClient client;
        // Counters start at -5, so an output that was never written can be told from one that was.
        NewsCounters counters{-5, -5, -5};
        std::optional<NewsAnswerFlags> flags;
        EXPECT_EQ(CheckServerNewInfo(web(), client, counters, false, flags), c.result) << c.reply;
        ASSERT_TRUE(flags.has_value()) << c.reply;
        EXPECT_EQ(flags->ShowTipsPage, c.tips) << c.reply;
        EXPECT_EQ(flags->ShowAllShares, c.showAll) << c.reply;
        if (c.result) {
            EXPECT_EQ(counters.UpCount, 1);
            EXPECT_EQ(counters.RawCount, 2);
            EXPECT_EQ(counters.sys, 3);
        } else {
            EXPECT_EQ(counters.UpCount, -5) << "outputs untouched";
        }
    }
    const auto seen = local_.seen();
    ASSERT_FALSE(seen.empty());
    // guestid is the customer number from SetUp; without the version flag no SOFTV is added, and
    // the client asks for gzip.
    EXPECT_EQ(seen[0].target, "/root/ClientNewInfo?data=1&guestid=7");
    EXPECT_EQ(seen[0].headers.find("Accept-Encoding")->second, "gzip");
}

TEST_F(RequestsTest, NewsWithTheVersionSaysWhichProgramAsks) {
    local_.server().Get("/root/ClientNewInfo", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.set_content("{}", "application/json; charset=utf-8");
    });
    useLocal();
    HttpClient client;
    NewsCounters counters;
    std::optional<NewsAnswerFlags> flags;
    // An empty JSON object has no sys, so the call returns false, yet the request still shows the
    // SOFTV parameter added.
    EXPECT_FALSE(CheckServerNewInfo(web(), client, counters, true, flags));
    ASSERT_EQ(local_.seen().size(), 1u);
    EXPECT_EQ(local_.seen()[0].target,
              "/root/ClientNewInfo?data=1&guestid=7&SOFTV=" + ir::core::ProgramVersionStr());
}

TEST_F(RequestsTest, BrokenNewsRepliesGiveFalseAndNoFlags) {
    // Each of the five replies must give false and leave flags empty, unlike a well-formed reply
    // that lacks sys. They are a gzip body inflating one byte past kMaxInflatedReplyBytes, a gzip
    // header on plain text, a 500 status, a JSON array instead of an object, and a sys of
    // 99999999999.
    const std::string bomb = [] {
        const std::string spaces(kMaxInflatedReplyBytes + 1, ' ');
        // Spaces compress very well even at level 1, so the body sent stays small while its
        // inflated size passes the cap.
        const auto gz = ir::base::deflateAll(
            std::span(reinterpret_cast<const std::uint8_t*>(spaces.data()), spaces.size()),
            ir::base::ZFormat::Gzip, 1);
        return std::string(gz.begin(), gz.end());
    }();
    int variant = 0;
    local_.server().Get("/root/ClientNewInfo", [&](const httplib::Request&, httplib::Response& res) {
        switch (variant) {
        case 0: // inflates beyond the cap
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb, "application/json; charset=utf-8");
            break;
        case 1: // says gzip, is not
            res.set_header("Content-Encoding", "gzip");
            res.set_content(R"({"tips":1})", "application/json; charset=utf-8");
            break;
        case 2:
            res.status = 500;
            res.set_content(R"({"tips":1})", "application/json; charset=utf-8");
            break;
        case 3:
            res.set_content(R"([{"tips":1}])", "application/json; charset=utf-8");
            break;
        default:
            res.set_content(R"({"UpCount":1,"RawCount":2,"sys":99999999999,"tips":1})",
                            "application/json; charset=utf-8");
            break;
        }
    });
    useLocal();
    // The handler captures variant by reference, so each pass of the loop gets a different reply.
    for (variant = 0; variant < 5; ++variant) {
        HttpClient client;
        NewsCounters counters;
        std::optional<NewsAnswerFlags> flags;
        EXPECT_FALSE(CheckServerNewInfo(web(), client, counters, false, flags)) << variant;
        EXPECT_FALSE(flags.has_value()) << variant;
    }
}

TEST_F(RequestsTest, ApplyingNewsFlagsSetsTheRunsFlags) {
    // ShowTipsPage lives in the web state and ShowAllShares in the core state; both are
    // overwritten, so false clears an earlier true.
    ApplyNewsFlags(web(), {true, true});
    EXPECT_TRUE(web().ShowTipsPage);
    EXPECT_TRUE(core_.ShowAllShares);
    ApplyNewsFlags(web(), {false, false});
    EXPECT_FALSE(web().ShowTipsPage);
    EXPECT_FALSE(core_.ShowAllShares);
}

// --- login ---

TEST_F(RequestsTest, LoginFillsTheLoginRecordAndKeepsTheCookieUpToItsSemicolon) {
    // A name padded with blanks still finds the user, and a password holding a blank and an &
    // comes through the query intact. error starts stale to show that a good login clears it.
    const std::int64_t id = addUser("alice b", "secret & more", kCustomer);
    std::string error = "stale";
    ClientLoginRequest(web(), WebLoginModel::LoginQuery(" alice b ", "secret & more"), error);
    EXPECT_EQ(error, "");
    const WebUser& user = web().UserInfo;
    EXPECT_TRUE(user.Logged);
    EXPECT_EQ(user.ID, id);
    EXPECT_EQ(user.guestno, kCustomer);
    EXPECT_TRUE(user.Cookie.starts_with("sid=")) << user.Cookie;
    EXPECT_EQ(user.Cookie.find(';'), std::string::npos);
    // The cookie opens the user's own data.
    HttpClient client;
    // Sending the kept cookie by hand shows that it opens a working session for a request that
    // needs a login.
    client.addHeader("Cookie: " + user.Cookie);
    ASSERT_TRUE(client.httpMethod("GET", root() + "SpiderSetUser?PCID=abc&USERID=1"));
    EXPECT_EQ(client.resultCode(), 200);
}

TEST_F(RequestsTest, ARefusedLoginSetsTheIdOnly) {
    addUser("alice", "right-password");
    std::string error = "stale";
    ClientLoginRequest(web(), WebLoginModel::LoginQuery("alice", "wrong-password"), error);
    EXPECT_EQ(error, "");
    const WebUser& user = web().UserInfo;
    // A refusal is still an answer, so ID becomes 0 instead of keeping the -1 it has before any
    // answer.
    EXPECT_EQ(user.ID, 0);
    EXPECT_FALSE(user.Logged);
    EXPECT_EQ(user.Cookie, "");
}

TEST_F(RequestsTest, ALoginWithoutAnAnswerLeavesEverythingAsItWas) {
    // DeadRoot gives no connection; error is still cleared while UserInfo keeps its starting
    // values.
    web().WebServiceRoot = DeadRoot();
    std::string error = "stale";
    ClientLoginRequest(web(), WebLoginModel::LoginQuery("alice", "pw"), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(web().UserInfo.ID, -1);
    EXPECT_FALSE(web().UserInfo.Logged);
}

TEST_F(RequestsTest, LoginRepliesTheServiceNeverGivesAreReadSafely) {
    int status = 200;
    std::string body;
    std::string cookieLine;
    local_.server().Get("/root/ClientLogin", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.status = status;
        // The header is set in lower case, so the client has to match its name without regard to
        // case.
        if (!cookieLine.empty()) res.set_header("set-cookie", cookieLine);
        res.set_content(body, "application/json; charset=utf-8");
    });
    useLocal();
    std::string error;

    // An empty 200 body turns into a socket error carrying the status.
    body = "";
    ClientLoginRequest(web(), "LOGONNAME=a&PASSWORD=b", error);
    EXPECT_EQ(error, " Socket err:200");
    EXPECT_EQ(web().UserInfo.ID, -1);

    // A 500 status is ignored with no error, even though its body holds an id.
    status = 500;
    body = R"({"id":5})";
    ClientLoginRequest(web(), "LOGONNAME=a&PASSWORD=b", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(web().UserInfo.ID, -1);

    status = 200;
    // An id that is not a number makes the parse throw, and the exception's text becomes the
    // error.
    body = R"({"id":"five"})";
    ClientLoginRequest(web(), "LOGONNAME=a&PASSWORD=b", error);
    EXPECT_NE(error, "") << "an exception's message";
    EXPECT_FALSE(web().UserInfo.Logged);

    // A reply without an id leaves UserInfo as it was.
    body = R"({"type":1})";
    ClientLoginRequest(web(), "LOGONNAME=a&PASSWORD=b", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(web().UserInfo.ID, -1);

    // The header's name in any case; its value up to the first ";".
    body = R"({"id":5,"type":2,"guestno":null})";
    cookieLine = "sid=123; path=/";
    ClientLoginRequest(web(), "LOGONNAME=a&PASSWORD=b", error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(web().UserInfo.Logged);
    EXPECT_EQ(web().UserInfo.ID, 5);
    EXPECT_EQ(web().UserInfo.type, 2);
    EXPECT_EQ(web().UserInfo.guestno, 0);
    EXPECT_EQ(web().UserInfo.Cookie, "sid=123");

    const auto seen = local_.seen();
    ASSERT_FALSE(seen.empty());
    // The query string is sent as given, with SOFTV appended.
    EXPECT_EQ(seen.back().target,
              "/root/ClientLogin?LOGONNAME=a&PASSWORD=b&SOFTV=" + ir::core::ProgramVersionStr());
}

TEST_F(RequestsTest, ThePasswordReachesNoBrowserAddressAndNoLog) {
    // The management address carries a one-time token instead of the name or password, and the
    // server log records paths without their query.
    const std::string password = "Pa55 w&rd/x";
    addUser("carol", password, kCustomer);
    std::string error;
    std::string address;
    // Before a login the management page is the registration page.
    ASSERT_TRUE(UploadManagementAddress(web(), address, error));
    // Before any login the address is the registration page, and no token is asked for.
    EXPECT_EQ(address, root() + "default");

    ClientLoginRequest(web(), WebLoginModel::LoginQuery("carol", password), error);
    ASSERT_TRUE(web().UserInfo.Logged);
    ASSERT_TRUE(UploadManagementAddress(web(), address, error)) << error;
    EXPECT_TRUE(address.starts_with(root() + "TokenLogin?token=")) << address;
    for (const std::string& secret : {password, UrlEncode(password), std::string("carol")})
        EXPECT_EQ(address.find(secret), std::string::npos) << secret;

    // The link logs a browser in once.
    httplib::Client browser("127.0.0.1", port_);
    // Only the path from /root/ on is kept, so a plain httplib client can open it on the fixture's
    // port.
    const std::string target = address.substr(address.find("/root/"));
    auto first = browser.Get(target.c_str());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 303);
    EXPECT_EQ(first->get_header_value("Location"), "Login");
    const std::string cookie = first->get_header_value("Set-Cookie");
    ASSERT_TRUE(cookie.starts_with("sid="));
    // Set-Cookie is cut at its first semicolon before it is sent back, just as the client does
    // with its own cookie.
    auto page = browser.Get("/root/Login", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Logged in as <b>carol</b>"), std::string::npos);
    // The same token a second time is refused with 401, so the link logs a browser in only once.
    auto again = browser.Get(target.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 401);
    // A token is asked for with the login cookie only.
    auto anonymous = browser.Post("/root/ClientLoginToken", "", "text/plain");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);

    // The log is read only after the server has stopped.
    server_->stop();
    const std::string log = serverLog_.text();
    EXPECT_NE(log.find("GET /root/ClientLogin 200"), std::string::npos) << log;
    // Neither the password, its encoded form nor even the PASSWORD parameter name may appear in
    // the log.
    for (const std::string& secret : {password, UrlEncode(password), std::string("PASSWORD")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// --- uploads ---

TEST_F(RequestsTest, UploadSendsTheDeviceTextAsUtf8WithTheCookie) {
    loginAs("dave");
    const std::string text = deviceText("\xE7\xB4\xA2\xE5\xB0\xBC", "RM-9", "TV"); // 索尼
    // The stream handed over is GB-encoded; since the stored text equals the UTF-8 original, the
    // client converts it before sending.
    const std::string gb = ir::base::utf8ToGb(text);
    std::string reply;
    ASSERT_TRUE(
        UploadToServer(web(), std::span(reinterpret_cast<const std::uint8_t*>(gb.data()), gb.size()), reply));
    EXPECT_EQ(reply, "Upload succeeded: code V1.");
    std::string error;
    std::string stored;
    // The first upload in a fresh fixture gets id 1.
    ASSERT_TRUE(GetUploadInfo(web(), 1, error, stored)) << error;
    EXPECT_EQ(stored, text);
}

TEST_F(RequestsTest, UploadCountsAnyAnswerAsDoneAndShowsIt) {
    // Any HTTP answer, even a 500, makes the upload return true with the body as the reply; only a
    // missing answer gives false and " Socket err:0". An empty 200 body is replaced by a fixed
    // text.
    const std::string text = deviceText("Sony", "RM-9", "TV");
    const std::span stream(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::string reply;
    // Nobody logged in: the service says so, and that is the text shown.
    EXPECT_TRUE(UploadToServer(web(), stream, reply));
    EXPECT_EQ(reply, "Please log in first.");

    web().WebServiceRoot = DeadRoot();
    EXPECT_FALSE(UploadToServer(web(), stream, reply));
    EXPECT_EQ(reply, " Socket err:0");

    int status = 500;
    std::string body = "server trouble";
    local_.server().Post("/root/ClientUpload", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.status = status;
        res.set_content(body, "text/plain; charset=utf-8");
    });
    useLocal();
    EXPECT_TRUE(UploadToServer(web(), stream, reply));
    EXPECT_EQ(reply, "server trouble");
    status = 200;
    body = "";
    EXPECT_TRUE(UploadToServer(web(), stream, reply));
    EXPECT_EQ(reply, "Uploaded."); // language text 24
    // No one logged in, so the USERID sent is the -1 that UserInfo holds before any login.
    EXPECT_EQ(local_.seen().back().target, "/root/ClientUpload?USERID=-1");
}

TEST_F(RequestsTest, ReadingDeletingAndEditingOnesOwnUpload) {
    // Another user's upload is refused with 403 and an unknown id with 404, both as " Socket err:"
    // texts. A failed edit writes the service's message back into the text argument.
    const std::int64_t other = addUser("other", "pass-other", kCustomer);
    const std::int64_t foreign = uploadAs(other, deviceText("LG", "A", "TV"));
    loginAs("erin");
    const std::int64_t own = uploadAs(web().UserInfo.ID, deviceText("Sony", "B", "TV"));

    std::string error = "untouched";
    std::string text;
    ASSERT_TRUE(GetUploadInfo(web(), own, error, text));
    EXPECT_EQ(text, deviceText("Sony", "B", "TV"));
    EXPECT_FALSE(GetUploadInfo(web(), foreign, error, text));
    EXPECT_EQ(error, " Socket err:403");
    EXPECT_FALSE(GetUploadInfo(web(), 999, error, text));
    EXPECT_EQ(error, " Socket err:404");

    std::string edited = deviceText("Sony", "B2", "TV");
    // On success the edited text is left unchanged.
    EXPECT_TRUE(EditUploadInfo(web(), own, edited));
    EXPECT_EQ(edited, deviceText("Sony", "B2", "TV"));
    ASSERT_TRUE(GetUploadInfo(web(), own, error, text));
    EXPECT_EQ(text, edited);
    std::string bad = "no device text";
    EXPECT_FALSE(EditUploadInfo(web(), own, bad));
    EXPECT_EQ(bad, "This is not a device text.");
    std::string notMine = deviceText("LG", "A2", "TV");
    EXPECT_FALSE(EditUploadInfo(web(), foreign, notMine));
    EXPECT_EQ(notMine, "This code belongs to another user.");

    // Delete reports only through its result: error keeps its old value after refusing a foreign
    // code and after deleting an already deleted one.
    error = "untouched";
    EXPECT_FALSE(DeleteUploadInfo(web(), foreign, error));
    EXPECT_TRUE(DeleteUploadInfo(web(), own, error));
    EXPECT_FALSE(DeleteUploadInfo(web(), own, error));
    EXPECT_EQ(error, "untouched");

    // Without the cookie the service does not tell.
    web().UserInfo.Cookie.clear();
    EXPECT_FALSE(GetUploadInfo(web(), foreign, error, text));
    EXPECT_EQ(error, " Socket err:401");
}

TEST_F(RequestsTest, UploadRequestsWithoutAnAnswer) {
    // With no connection, Get and Delete leave their outputs untouched, while Edit writes " Socket
    // err:0" into its text, as it does on any failure.
    web().WebServiceRoot = DeadRoot();
    std::string error = "untouched";
    std::string text = "kept";
    EXPECT_FALSE(GetUploadInfo(web(), 1, error, text));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(DeleteUploadInfo(web(), 1, error));
    EXPECT_EQ(error, "untouched");
    std::string edited = "text";
    EXPECT_FALSE(EditUploadInfo(web(), 1, edited));
    EXPECT_EQ(edited, " Socket err:0");
}

// A 404 with an empty body gives the error without the leading blank. The request carries rmtid
// and vip=1 in the query, the text as its body and the kept cookie.
TEST_F(RequestsTest, EditAnsweredWithAnEmptyErrorHasNoLeadingBlank) {
    local_.server().Post("/root/ClientEditUpload", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.status = 404;
    });
    useLocal();
    web().UserInfo.Cookie = "sid=abc";
    std::string text = "FileFormat=NUVASTO";
    EXPECT_FALSE(EditUploadInfo(web(), 12, text));
    EXPECT_EQ(text, "Socket err:404");
    const auto seen = local_.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/root/ClientEditUpload?rmtid=12&vip=1");
    EXPECT_EQ(seen[0].body, "FileFormat=NUVASTO");
    EXPECT_EQ(seen[0].headers.find("Cookie")->second, "sid=abc");
}

// --- listed codes ---

TEST_F(RequestsTest, DownloadedCodesAreParsedIntoKeys) {
    const std::int64_t user = addUser("frank", "pass-frank", kCustomer);
    // The line "Power=0051 4 FB 8" yields one key with LibIndex 0 and parameters 4, 0xFB and 8.
    // Owned and shared codes go through the same download, and each download replaces keys instead
    // of adding to them.
    const std::int64_t owned = uploadAs(user, deviceText("Sony", "RM-1", "TV", "3,Power=0051 4 FB 8\r\n"));
    const std::int64_t shared =
        server_->codeLists().putShared("s1", {"NUVASTO", "TV", "LG", "X"}, "irremote", 0,
                                       deviceText("LG", "X", "TV", "1,Mute=0051 1 2 3\r\n"));

    std::string error;
    ir::core::CodeKeys keys;
    ASSERT_TRUE(DownloadServerCodes(web(), OwnerCodePath(static_cast<std::int32_t>(owned)), error, keys,
                                    engine_.ProtocolLib))
        << error;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].LibIndex, 0);
    EXPECT_EQ(keys[0].Params[0], 4);
    EXPECT_EQ(keys[0].Params[1], 0xFB);
    EXPECT_EQ(keys[0].Params[2], 8);
    ASSERT_TRUE(DownloadServerCodes(web(), PublicCodePath(static_cast<std::int32_t>(shared)), error, keys,
                                    engine_.ProtocolLib))
        << error;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Params[2], 3);

    // An unknown public id gives the 404 socket error.
    EXPECT_FALSE(DownloadServerCodes(web(), PublicCodePath(9999), error, keys, engine_.ProtocolLib));
    EXPECT_EQ(error, " Socket err:404");
    // A code line the protocol library cannot match gives kCodesNotFoundText instead of a socket
    // error.
    const std::int64_t unknown = uploadAs(user, deviceText("Sony", "RM-2", "TV", "1,Power=0999 1\r\n"));
    EXPECT_FALSE(DownloadServerCodes(web(), OwnerCodePath(static_cast<std::int32_t>(unknown)), error, keys,
                                     engine_.ProtocolLib));
    EXPECT_EQ(error, kCodesNotFoundText);

    web().WebServiceRoot = DeadRoot();
    // With no answer, error is left as it was.
    error = "untouched";
    EXPECT_FALSE(DownloadServerCodes(web(), OwnerCodePath(1), error, keys, engine_.ProtocolLib));
    EXPECT_EQ(error, "untouched");
}

TEST_F(RequestsTest, DownloadedCodesAskWithThePcAndTheVersion) {
    local_.server().Get("/root/rawcodelist", [&](const httplib::Request& req, httplib::Response& res) {
        local_.see(req);
        res.set_content(deviceText("LG", "X", "TV"), "text/plain; charset=utf-8");
    });
    useLocal();
    std::string error;
    ir::core::CodeKeys keys;
    ASSERT_TRUE(DownloadServerCodes(web(), PublicCodePath(42), error, keys, engine_.ProtocolLib));
    ASSERT_EQ(local_.seen().size(), 1u);
    // Public downloads carry NOJSON=1, the PC identifier as vid and the program version.
    EXPECT_EQ(local_.seen()[0].target, "/root/rawcodelist?id=42&NOJSON=1&vid=" + core_.PcIdentifier +
                                           "&SOFTV=" + ir::core::ProgramVersionStr());
}

TEST_F(RequestsTest, TheDownloadLogCountsAFactoryCodeInTheBackground) {
    // Each part is URL-encoded, with & as %26, a blank as + and / as %2F. The service counts only
    // entries it already lists, so putSysDown comes first; both sends run in the background, and
    // waitAll must finish before the count of 2 is read.
    EXPECT_EQ(SysDownLogPath("A&B Co", "X 1/2", "TV"), "ClientDownSysLog?pp=A%26B+Co&xh=X+1%2F2&dev=TV");
    // The service counts only factory codes its list holds.
    server_->codeLists().putSysDown({"A&B Co", "X 1/2", "TV", 77, 0});
    SendSysDownLog(web(), "A&B Co", "X 1/2", "TV");
    SendSysDownLog(web(), "A&B Co", "X 1/2", "TV");
    jobs().waitAll();
    const auto list = server_->codeLists().sysDownList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].brand, "A&B Co");
    EXPECT_EQ(list[0].model, "X 1/2");
    EXPECT_EQ(list[0].device, "TV");
    EXPECT_EQ(list[0].downloads, 2);
}

TEST_F(RequestsTest, BindingThePcTellsTheServiceWhoWorksHere) {
    // PCID is encoded the same way; StartSpiderUser runs as a job, so waitAll comes before the PC
    // count is checked.
    EXPECT_EQ(PcBindThread::Path("pc 1/a", 5), "SpiderSetUser?PCID=pc+1%2Fa&USERID=5");
    core_.PcIdentifier = "pc 1/a";
    const std::int64_t id = loginAs("gina");
    StartSpiderUser(web(), static_cast<std::int32_t>(id));
    jobs().waitAll();
    EXPECT_EQ(server_->accounts().pcCount(id), 1);
}

TEST_F(RequestsTest, ShutdownEndsBackgroundRequestsThatWait) {
    // The handler holds the request open; stopAll must end the waiting job, and releasing
    // afterwards lets the handler return so the local server can shut down.
    local_.server().Get("/root/ClientDownSysLog", [&](const httplib::Request&, httplib::Response& res) {
        local_.holdUntilReleased();
        res.set_content("OK", "text/plain");
    });
    useLocal();
    SendSysDownLog(web(), "a", "b", "c");
    local_.waitUntilHeld();
    EXPECT_EQ(jobs().running(), 1u);
    jobs().stopAll();
    EXPECT_EQ(jobs().running(), 0u);
    local_.release();
}

} // namespace
