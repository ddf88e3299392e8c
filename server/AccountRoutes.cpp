/*
 * Serves the account endpoints through httplib. Both login handlers share checkLogin, which asks
 * the login throttle for admission, waits until the admitted time, verifies the password and then
 * reports the outcome back to the throttle. A successful login opens a session and sends its token
 * in a cookie built by SessionCookie. Registration checks the form first and spends a per-address
 * registration allowance only on forms that would be hashed. A HashingBusy from the password hash
 * becomes a 503 reply.
 */
#include "server/AccountRoutes.h"

#include "server/ClientAddress.h"
#include "server/HtmlPages.h"
#include "server/Replies.h"
#include "server/WireText.h"

#include <thread>

namespace ir::server {

namespace {

// Byte limit on a trimmed PCID. A longer PCID is refused with 400, the same as an empty one.
constexpr std::size_t kMaxPcIdBytes = 256;

constexpr std::string_view kThrottled = "Too many failed logins. Please try again later.";
constexpr std::string_view kBusy = "The server is busy. Please try again in a moment.";

} // namespace

std::string SessionCookie(std::string_view token) {
    // With token "ab12" this gives "sid=ab12; Path=<root>; Max-Age=2592000; HttpOnly;
    // SameSite=Lax", since the session lasts 30 * 24 * 3600 seconds.
    return std::string(Accounts::kCookieName) + "=" + std::string(token) + "; Path=" + kRootPath +
           "; Max-Age=" + std::to_string(Accounts::kSessionSeconds) + "; HttpOnly; SameSite=Lax";
}

void AccountRoutes::attach(httplib::Server& server) {
    const std::string root = kRootPath;
    // Each handler captures this, so these routes need the AccountRoutes object alive for as long
    // as the server runs them.
    server.Get(root + "ClientLogin", [this](const auto& req, auto& res) { clientLogin(req, res); });
    server.Get(root + "SpiderSetUser", [this](const auto& req, auto& res) { bindPc(req, res); });
    server.Get(root + "default", [](const auto&, auto& res) { ReplyHtml(res, 200, HtmlPages::Default({})); });
    server.Post(root + "Register", [this](const auto& req, auto& res) { registerUser(req, res); });
    // GET and POST both reach browserLogin, which tells a form submission apart from a plain visit
    // by the presence of LogonName.
    server.Get(root + "Login", [this](const auto& req, auto& res) { browserLogin(req, res); });
    server.Post(root + "Login", [this](const auto& req, auto& res) { browserLogin(req, res); });
}

AccountRoutes::LoginCheck AccountRoutes::checkLogin(const httplib::Request& req, const std::string& name,
                                                    const std::string& password,
                                                    std::optional<UserRecord>& user) {
    // Attempts are counted under the address key, so every IPv6 address in one /64 shares a count.
    const std::string address = AddressKey(req.remote_addr);
    const LoginThrottle::Admission admission = ctx_.logins.begin(name, address);
    if (!admission) return LoginCheck::Throttled;
    auto outcome = LoginThrottle::Outcome::Unchecked;
    // Holds references, so whatever outcome holds at return is what end() reports. Every return
    // after admission reports, including Busy, where outcome is still Unchecked.
    struct End {
        LoginThrottle& logins;
        const std::string& name;
        const std::string& address;
        const LoginThrottle::Outcome& outcome;
        ~End() { logins.end(name, address, outcome); }
    } end{ctx_.logins, name, address, outcome};
    // An account guessed at from many addresses: this check waits its turn.
    std::this_thread::sleep_until(admission.checkAt);
    // HashingBusy leaves user unset and outcome Unchecked.
    try {
        user = ctx_.accounts.checkLogin(name, password);
    } catch (const HashingBusy&) {
        return LoginCheck::Busy;
    }
    // Set before returning so the End destructor sees the final result.
    outcome = user ? LoginThrottle::Outcome::Succeeded : LoginThrottle::Outcome::Failed;
    return user ? LoginCheck::Ok : LoginCheck::Wrong;
}

void AccountRoutes::clientLogin(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("LOGONNAME") || !req.has_param("PASSWORD"))
        return ReplyText(res, 400, "LOGONNAME and PASSWORD are needed.");
    // The name is trimmed of blanks but the password is taken exactly as sent.
    const std::string name(TrimBlanks(ParamText(req, "LOGONNAME")));
    const std::string password = ParamText(req, "PASSWORD");
    std::optional<UserRecord> user;
    switch (checkLogin(req, name, password, user)) {
    case LoginCheck::Throttled:
        return ReplyText(res, 429, kThrottled);
    case LoginCheck::Busy:
        return ReplyText(res, 503, kBusy);
    case LoginCheck::Wrong:
        // A wrong name or password gets zeros in the JSON and no cookie.
        return ReplyJson(req, res, {{"id", 0}, {"type", 0}, {"guestno", 0}});
    case LoginCheck::Ok:
        break;
    }
    // On Ok, checkLogin has filled user, so dereferencing it is valid here.
    res.set_header("Set-Cookie", SessionCookie(ctx_.accounts.openSession(user->id)));
    ReplyJson(req, res, {{"id", user->id}, {"type", user->type}, {"guestno", user->guestno}});
}

void AccountRoutes::bindPc(const httplib::Request& req, httplib::Response& res) {
    // The PC is bound to the user of the session cookie.
    const auto user = ctx_.currentUser(req);
    if (!user) return ReplyText(res, 401, "Please log in first.");
    const std::string pcid(TrimBlanks(ParamText(req, "PCID")));
    // The length check runs after trimming, so a PCID of only blanks counts as empty.
    if (pcid.empty() || pcid.size() > kMaxPcIdBytes) return ReplyText(res, 400, "PCID is needed.");
    ctx_.accounts.bindPc(pcid, user->id);
    ReplyText(res, 200, "OK");
}

void AccountRoutes::registerUser(const httplib::Request& req, httplib::Response& res) {
    const std::string name(TrimBlanks(ParamText(req, "LogonName")));
    const std::string password = ParamText(req, "Password");
    const std::string guestText(TrimBlanks(ParamText(req, "guestno")));
    std::int64_t guestno = 0;
    if (!guestText.empty()) {
        // An empty field means customer number 0. Otherwise the text must be a decimal from 0 to
        // 65535.
        const auto parsed = ParseDecimal(guestText, 0, 65535);
        if (!parsed)
            return ReplyHtml(res, 400, HtmlPages::Default("The customer number must be 0 to 65535."));
        guestno = *parsed;
    }
    RegisterResult result = Accounts::checkRegistration(name, password, guestno);
    // Only attempts that would hash a password are counted: a typo in the form costs nothing.
    if (result == RegisterResult::Ok && !ctx_.registrations.take(AddressKey(req.remote_addr)))
        return ReplyHtml(res, 429,
                         HtmlPages::Default("Too many registrations from your address. "
                                            "Please try again later."));
    try {
        // registerUser checks the form again and may also return NameTaken.
        if (result == RegisterResult::Ok) result = ctx_.accounts.registerUser(name, password, guestno);
    } catch (const HashingBusy&) {
        return ReplyHtml(res, 503, HtmlPages::Default(kBusy));
    }
    switch (result) {
    case RegisterResult::Ok:
        return ReplyHtml(res, 200, HtmlPages::Registered(name));
    case RegisterResult::BadName:
        return ReplyHtml(res, 400, HtmlPages::Default("The user name must have 1 to 20 characters."));
    case RegisterResult::BadPassword:
        return ReplyHtml(res, 400, HtmlPages::Default("The password must have at least 6 characters."));
    case RegisterResult::BadCustomerNumber:
        return ReplyHtml(res, 400, HtmlPages::Default("The customer number must be 0 to 65535."));
    case RegisterResult::NameTaken:
        return ReplyHtml(res, 409, HtmlPages::Default("That user name is taken."));
    }
}

void AccountRoutes::browserLogin(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("LogonName")) {
        // Already logged in: straight to the list.
        if (const auto user = ctx_.currentUser(req))
            return ReplyHtml(res, 200, HtmlPages::MyUploads(*user, ctx_.uploads.listForUser(user->id)));
        return ReplyHtml(res, 200, HtmlPages::Login({}));
    }
    const std::string name(TrimBlanks(ParamText(req, "LogonName")));
    std::optional<UserRecord> user;
    // The browser form sends the password as PlainPassword. Only the name is trimmed.
    switch (checkLogin(req, name, ParamText(req, "PlainPassword"), user)) {
    case LoginCheck::Throttled:
        return ReplyHtml(res, 429, HtmlPages::Login(kThrottled));
    case LoginCheck::Busy:
        return ReplyHtml(res, 503, HtmlPages::Login(kBusy));
    case LoginCheck::Wrong:
        return ReplyHtml(res, 401, HtmlPages::Login("User name or password is wrong."));
    case LoginCheck::Ok:
        break;
    }
    // The cookie goes on the same reply that shows the user's uploads.
    res.set_header("Set-Cookie", SessionCookie(ctx_.accounts.openSession(user->id)));
    ReplyHtml(res, 200, HtmlPages::MyUploads(*user, ctx_.uploads.listForUser(user->id)));
}

} // namespace ir::server
