#pragma once
// Logging in, binding a PC to its user, and the browser pages around accounts.
//
//   GET  ClientLogin?LOGONNAME=&PASSWORD=&SOFTV=   {"id","type","guestno"} and the login cookie;
//                                                  {"id":0,...} and no cookie when they do not match
//   GET  SpiderSetUser?PCID=&USERID=               cookie required; binds the PC to the cookie's user
//   GET  default                                   registration page
//   POST Register  (LogonName, Password, guestno)  creates an account
//   GET/POST Login (LogonName, PlainPassword)      logs the browser in and lists the user's uploads

#include "server/RouteContext.h"

#include <httplib.h>
#include <optional>
#include <string>

namespace ir::server {

class AccountRoutes {
  public:
    explicit AccountRoutes(RouteContext& ctx) : ctx_(ctx) {}
    void attach(httplib::Server& server);

  private:
    void clientLogin(const httplib::Request& req, httplib::Response& res);
    void bindPc(const httplib::Request& req, httplib::Response& res);
    void registerUser(const httplib::Request& req, httplib::Response& res);
    void browserLogin(const httplib::Request& req, httplib::Response& res);

    enum class LoginCheck { Ok, Wrong, Throttled, Busy };
    // Checks name and password unless the account or the caller's address has failed too often.
    LoginCheck checkLogin(const httplib::Request& req, const std::string& name, const std::string& password,
                          std::optional<UserRecord>& user);

    RouteContext& ctx_;
};

// The Set-Cookie value for a session token.
std::string SessionCookie(std::string_view token);

} // namespace ir::server
