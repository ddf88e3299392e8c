#pragma once
// Each test case gets a fresh data folder and a server on 127.0.0.1 at a free port, and talks to it
// over HTTP like the program does.

#include "server/IrServer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <string>

namespace ir::server::testing {

class ServerFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A new server on the same data folder, or on an empty one; prepare runs before it starts
    // (to set up TLS, say).
    void restart(const ServerLimits& limits, const std::function<void(IrServer&)>& prepare = {},
                 bool emptyData = false);

    // A client that sends paths as given and leaves gzip bodies as they came.
    std::unique_ptr<httplib::Client> client() const;
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) const;
    httplib::Result post(const std::string& path, const std::string& body,
                         const httplib::Headers& headers = {}, const char* contentType = "text/plain") const;
    httplib::Result del(const std::string& path, const httplib::Headers& headers = {}) const;

    // The browser's registration form; the reply status.
    int registerUser(const std::string& name, const std::string& password, int guestno = 0) const;
    // ClientLogin; the cookie as the client keeps it ("sid=..."), empty when refused.
    std::string login(const std::string& name, const std::string& password) const;
    // register + login; fails the test when either fails.
    std::string newUser(const std::string& name, int guestno = 0);
    // ClientUpload with the cookie; the new id taken from the reply text (0 when refused).
    std::int64_t upload(const std::string& cookie, const std::string& text) const;

    static httplib::Headers withCookie(const std::string& cookie) { return {{"Cookie", cookie}}; }
    static httplib::Headers acceptGzip() { return {{"Accept-Encoding", "gzip"}}; }

    // A device text as the program writes it.
    static std::string deviceText(const std::string& brand, const std::string& model,
                                  const std::string& device,
                                  const std::string& keyLines = "0,Power=0051 4 FB 8\r\n");
    // Every byte but letters, digits and "-._~" as %XX, blanks as "+".
    static std::string urlEncode(const std::string& bytes);
    // Inflates a gzip member with zlib directly; fails the test on a bad stream.
    static std::string gunzip(const std::string& bytes);
    static std::string readFile(const std::filesystem::path& path);

    std::filesystem::path dir_;
    std::filesystem::path dataDir_;
    std::unique_ptr<IrServer> server_;
    int port_ = -1;
};

} // namespace ir::server::testing
