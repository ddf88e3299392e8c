#pragma once
// Each test case gets its own program folder (with the language texts the web client shows), a
// small protocol library, fresh core and web state, and the real web service on 127.0.0.1 at a
// free port with a fresh database; web().WebServiceRoot points at it, and the web state reads the
// fixture's core state and runs its threads on jobs().

#include "../engine/TestFormats.h"
#include "../engine/TestLibrary.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/MessageReporter.h"
#include "engine/EngineState.h"
#include "server/Accounts.h"
#include "server/CodeLists.h"
#include "server/IrServer.h"
#include "server/Uploads.h"
#include "web/BackgroundJobs.h"
#include "web/WebState.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ir::web::testing {

// The texts of data\Language.ini the web client uses, marked so tests can tell them.
inline const std::string kWebLanguageIni = "[1]\r\n"
                                           "con_str010=Info\r\n"
                                           "con_str015=Reading the answer...\r\n"
                                           "con_str024=Uploaded.\r\n"
                                           "con_str042=Close\r\n"
                                           "con_str048=No news from the service.\r\n"
                                           "con_str057=Please enter the user name!\r\n"
                                           "con_str058=Please enter the password!\r\n"
                                           "con_str071=Please wait...\r\n"
                                           "con_str143=Asking the service...\r\n"
                                           "con_str144=Login failed!\r\n";

// A stream several server threads may write lines to.
class LockedLog : public std::ostream {
  public:
    LockedLog() : std::ostream(&buffer_) {}
    std::string text() {
        const std::lock_guard lock(buffer_.mutex);
        return buffer_.str();
    }

  private:
    struct Buffer : std::stringbuf {
        std::recursive_mutex mutex;
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            const std::lock_guard lock(mutex);
            return std::stringbuf::xsputn(s, n);
        }
        int_type overflow(int_type ch) override {
            const std::lock_guard lock(mutex);
            return std::stringbuf::overflow(ch);
        }
    } buffer_;
};

// A protocol of count 8-digit user parameters.
inline void AddParamsProtocol(engine::ProtocolList& library, const std::string& id, int count) {
    engine::test::addEntry(
        library,
        [count](engine::ProtocolFormat& format) {
            using namespace engine::test;
            setSymbols(format, {"500,-500", "500,-1500"});
            engine::FormatNode& frame = addFrame(format, 1, "F");
            for (int i = 0; i < count; ++i)
                addData(format, frame, i + 1, 8, "p" + std::to_string(i));
        },
        id, 38000, engine::kCategorySystem, id);
}

class WebFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "irweb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(app() / "data");
        core_.AppPath = app();
        core_.UserSettingsFile = dir_ / "home" / ".config" / "irremote" / "settings.ini";
        core_.LangIndex = 1;
        core_.PcIdentifier = "pc 1/a";
        put("data/Language.ini", kWebLanguageIni);
        web().reset();
        web().attach(core_, factoryDb_, jobs());
        AddParamsProtocol(engine_.ProtocolLib, "PID0051", 3);

        server_ = std::make_unique<server::IrServer>(dir_ / "server", serverLimits());
        server_->setLog(&serverLog_);
        port_ = server_->start("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        web().WebServiceRoot = root();
    }
    virtual server::ServerLimits serverLimits() const { return {}; }
    void TearDown() override {
        jobs().stopAll();
        if (server_) server_->stop();
        server_.reset();
        web().reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The web state and jobs the test drives: the fixture's own, unless a test of a whole window
    // hands over its application context's with useWeb() before SetUp.
    WebState& web() { return *web_; }
    const WebState& web() const { return *web_; }
    BackgroundJobs& jobs() { return *jobs_; }
    void useWeb(WebState& web, BackgroundJobs& jobs) {
        web_ = &web;
        jobs_ = &jobs;
    }

    std::filesystem::path app() const { return dir_ / "app"; }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/root/"; }
    // Points a web state other than the fixture's own (the program's, in main window tests) at
    // this service.
    void serveTo(WebState& web) const { web.WebServiceRoot = root(); }

    void put(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path p = app() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // An account on the web service; its id.
    std::int64_t addUser(const std::string& name, const std::string& password, std::int64_t guestno = 0) {
        EXPECT_EQ(server_->accounts().registerUser(name, password, guestno), server::RegisterResult::Ok);
        const auto user = server_->accounts().checkLogin(name, password);
        return user ? user->id : 0;
    }

    // A device text as the program writes it (UTF-8).
    static std::string deviceText(const std::string& brand, const std::string& model,
                                  const std::string& device,
                                  const std::string& keyLines = "0,Power=0051 4 FB 8\r\n") {
        std::string text = "FileFormat=NUVASTO\r\nRemote control descripe=:  \r\nkeymap=universal\r\n";
        if (!device.empty()) text += "  Device=" + device + "\r\n";
        if (!brand.empty()) text += "  Brand=" + brand + "\r\n";
        if (!model.empty()) text += "  Model=" + model + "\r\n";
        text += "\r\nButton's counts=1\r\n" + keyLines + "\r\n********device file end********\r\n\r\n";
        return text;
    }

    // Runs the event loop until done() holds (at most 30 s).
    static bool processEventsUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::filesystem::path dir_;
    core::CoreState core_;
    core::FactoryDb factoryDb_;
    engine::EngineState engine_;
    core::MessageReporter reporter_;
    std::unique_ptr<server::IrServer> server_;
    LockedLog serverLog_;
    int port_ = -1;

  private:
    // The jobs after the state: they are stopped before the state goes.
    WebState ownWeb_;
    BackgroundJobs ownJobs_;
    WebState* web_ = &ownWeb_;
    BackgroundJobs* jobs_ = &ownJobs_;
};

// An address where nothing listens: a port that was free a moment ago.
inline std::string DeadRoot() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/root/";
}

} // namespace ir::web::testing
