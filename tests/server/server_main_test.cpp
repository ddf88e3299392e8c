// The service as the irserver program starts it: it says "serving" only once it listens, says
// why and gives up when it cannot, and makes the demo account it is given without ever
// resetting one that exists.

#include "ServerFixture.h"
#include "server/ServerMain.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace ir::server;
using ir::server::testing::ServerFixture;

namespace {

// Starts ServerMain as the program does, with every start of one test using the same main-data
// directory, so later starts see what earlier ones stored.
class ServerMainTest : public ServerFixture {
  protected:
    // Builds the options with --data and --port 0 ahead of the extra arguments; a parse error
    // fails the test and returns default options. Each test reads the real port back from
    // service.port().
    ServerOptions optionsFor(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--data", (dir_ / "main-data").string(), "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        auto options = ParseServerOptions(args, error);
        EXPECT_TRUE(options) << error;
        return options.value_or(ServerOptions{});
    }

    // ClientLogin against the started service; whether a cookie came back.
    static bool logsIn(int port, const std::string& name, const std::string& password) {
        httplib::Client cli("127.0.0.1", port);
        // Sixty seconds lets a slow login finish rather than count as a refusal.
        cli.set_read_timeout(60, 0);
        auto res =
            cli.Get("/root/ClientLogin?LOGONNAME=" + urlEncode(name) + "&PASSWORD=" + urlEncode(password));
        // A login counts only when the status is 200 and a Set-Cookie header came back.
        return res && res->status == 200 && !res->get_header_value("Set-Cookie").empty();
    }
};

// A listening TCP socket on a free loopback port, as another program would hold it.
struct HeldPort {
    // Binds loopback port 0 so the kernel picks a free port, then reads it back with getsockname;
    // if any step fails, port stays 0 and the test's assertion catches it.
    explicit HeldPort(bool reusePort) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        // With SO_REUSEPORT on the holder, another socket that also sets it may bind the same
        // port, so the test tries both settings.
        if (reusePort) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
            port = ntohs(addr.sin_port);
    }
    // Closing at scope end frees the port before the next loop pass takes a new one.
    ~HeldPort() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

TEST_F(ServerMainTest, APortAnotherSocketHoldsIsAFailureSaidOnStderr) {
    for (const bool reusePort : {false, true}) {
        HeldPort held(reusePort);
        ASSERT_GT(held.port, 0);
        ServerOptions options = optionsFor({});
        options.port = held.port;
        std::ostringstream out, err;
        ServerMain service;
        // Each pass must report kCannotListen, print nothing on out, and name the held address on
        // err.
        EXPECT_EQ(service.start(options, out, err), ServerMain::kCannotListen) << "reuse port " << reusePort;
        EXPECT_EQ(out.str(), "") << "nothing is served, so nothing says it is";
        EXPECT_NE(err.str().find("cannot listen on 127.0.0.1:" + std::to_string(held.port)),
                  std::string::npos)
            << err.str();
    }
}

TEST_F(ServerMainTest, ServingIsSaidOnceItListens) {
    std::ostringstream out, err;
    ServerMain service;
    ASSERT_EQ(service.start(optionsFor({}), out, err), 0) << err.str();
    // The serving line must name the port actually bound, not the 0 that was asked for.
    EXPECT_EQ(out.str(), "irserver: serving http://127.0.0.1:" + std::to_string(service.port()) +
                             "/root/ (updates under /update/)\n");
    httplib::Client cli("127.0.0.1", service.port());
    auto res = cli.Get("/root/ClientNewInfo?data=1&guestid=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// A fresh installation asks its owner list with customer number 1: what the demo user uploads
// must show there, or the Owner tab stays empty after an upload that said it succeeded.
TEST_F(ServerMainTest, TheDemoAccountsUploadsShowInAFreshInstallationsOwnerList) {
    std::ostringstream out, err;
    ServerMain service;
    ASSERT_EQ(service.start(optionsFor({"--demo-account", "demo:demo-secret"}), out, err), 0) << err.str();
    httplib::Client cli("127.0.0.1", service.port());
    cli.set_read_timeout(60, 0);
    auto login = cli.Get("/root/ClientLogin?LOGONNAME=demo&PASSWORD=demo-secret");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200);
    std::string cookie = login->get_header_value("Set-Cookie");
    // Keeps only name=value before the first ';', the form sent back in the Cookie header.
    cookie = cookie.substr(0, cookie.find(';'));
    // guestno must be 1 so the demo user's uploads land in the list a fresh installation queries.
    EXPECT_EQ(nlohmann::json::parse(login->body).value("guestno", -1), 1) << login->body;
    const std::string id = std::to_string(nlohmann::json::parse(login->body).value("id", 0));
    auto up = cli.Post("/root/ClientUpload?USERID=" + id, {{"Cookie", cookie}},
                       deviceText("Demobrand", "DM-1", "TV"), "text/plain");
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 200) << up->body;
    // The owner list is queried with guestid=1, as a fresh client would, and must show the
    // uploaded model.
    auto owner = cli.Get("/root/search_list?data=1&guestid=1");
    ASSERT_TRUE(owner);
    EXPECT_NE(owner->body.find("DM-1"), std::string::npos) << owner->body;
}

// Three starts share one data directory: the first creates demo, the second's new password must
// not replace it, and the third creates an account read from a file.
TEST_F(ServerMainTest, TheDemoAccountIsMadeOnceAndNeverReset) {
    const std::filesystem::path file = dir_ / "demo.txt";
    std::ofstream(file) << "file-demo:file-secret-1\n";
    struct Start {
        std::vector<std::string> args;
        std::string name;
        std::string password;
        // Whether this start's password is the one that logs in afterwards.
        bool takesEffect;
    };
    const Start starts[] = {
        {{"--demo-account", "demo:first-secret"}, "demo", "first-secret", true},
        {{"--demo-account", "demo:second-secret"}, "demo", "second-secret", false},
        {{"--demo-account-file", file.string()}, "file-demo", "file-secret-1", true},
    };
    for (const auto& s : starts) {
        std::ostringstream out, err;
        ServerMain service;
        ASSERT_EQ(service.start(optionsFor(s.args), out, err), 0) << err.str();
        EXPECT_EQ(logsIn(service.port(), s.name, s.password), s.takesEffect) << s.password;
        // When the new password fails, the first one must still log in, proving the account was
        // kept and not reset.
        if (!s.takesEffect) EXPECT_TRUE(logsIn(service.port(), "demo", "first-secret"));
        // err names the account in quotes but must never contain any password; "file-secret" also
        // matches "file-secret-1".
        EXPECT_NE(err.str().find("\"" + s.name + "\""), std::string::npos) << err.str();
        service.stop();
        for (const char* secret : {"first-secret", "second-secret", "file-secret"}) {
            EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
            EXPECT_EQ(err.str().find(secret), std::string::npos) << secret;
        }
    }
}

TEST_F(ServerMainTest, ABadDemoAccountStopsTheStart) {
    // Each of these accounts makes start return kBadDemoAccount and print nothing on out.
    for (const char* account :
         {"demo:short", ":no-name-here", "this-name-is-far-too-long-for-one:password1"}) {
        std::ostringstream out, err;
        ServerMain service;
        EXPECT_EQ(service.start(optionsFor({"--demo-account", account}), out, err),
                  ServerMain::kBadDemoAccount)
            << account;
        EXPECT_EQ(out.str(), "") << account;
    }
    std::ostringstream out, err;
    ServerMain service;
    // An account file that does not exist stops the start with the same code.
    EXPECT_EQ(service.start(optionsFor({"--demo-account-file", (dir_ / "missing").string()}), out, err),
              ServerMain::kBadDemoAccount);
}

TEST(ServerOptionsTest, DemoAccountOptions) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
    };
    // The demo value must contain a colon, and the two demo options together are rejected.
    const Case cases[] = {
        {{"--data", "d", "--demo-account", "demo:secret1"}, true},
        {{"--data", "d", "--demo-account", "no-colon"}, false},
        {{"--data", "d", "--demo-account-file", "f"}, true},
        {{"--data", "d", "--demo-account", "a:b", "--demo-account-file", "f"}, false},
    };
    for (const auto& c : cases) {
        std::string error;
        // args[3] is the value given after the demo option, used to label a failing case.
        EXPECT_EQ(ParseServerOptions(c.args, error).has_value(), c.accepted) << c.args[3];
    }
    // The name is trimmed of spaces, while the password keeps its inner colon and trailing space
    // and ends at the line break.
    const auto demo = ParseDemoAccount(" demo :pass:word \r\nmore");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->name, "demo");
    EXPECT_EQ(demo->password, "pass:word ") << "the password is taken as it is, up to the line end";
}

} // namespace
