#pragma once
// One-time login links: the program opens the upload management page in a web browser without
// putting the password into the address. It asks for a token with its login cookie and opens
// TokenLogin with it; the token logs that browser in once, within kTokenSeconds.
//
//   POST ClientLoginToken        cookie required; the token as plain text
//   GET  TokenLogin?token=       sets the browser's login cookie and sends it on to Login;
//                                an unknown, used or expired token gets the login page

#include "server/RouteContext.h"

#include <chrono>
#include <cstdint>
#include <httplib.h>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ir::server {

class LoginTokenRoutes {
  public:
    static constexpr std::int64_t kTokenSeconds = 60;
    // Tokens waiting at once; more are refused until some are used or expire.
    static constexpr std::size_t kMaxPendingTokens = 10000;

    explicit LoginTokenRoutes(RouteContext& ctx) : ctx_(ctx) {}
    void attach(httplib::Server& server);

  private:
    struct Pending {
        std::int64_t userId = 0;
        std::chrono::steady_clock::time_point expires;
    };

    void issue(const httplib::Request& req, httplib::Response& res);
    void redeem(const httplib::Request& req, httplib::Response& res);
    void dropExpired(std::chrono::steady_clock::time_point now);

    RouteContext& ctx_;
    std::mutex mutex_;
    // Keyed by the SHA-256 of the token, as sessions are.
    std::unordered_map<std::string, Pending> pending_;
};

} // namespace ir::server
