/*
 * Lets a logged-in client get a one-time link token, and lets a browser turn that token into a
 * session. issue stores the token's SHA-256 hex in pending_ with the user id and an expiry. redeem
 * looks the token up, removes it and sets a session cookie. Both touch pending_ only under mutex_.
 */
#include "server/LoginTokenRoutes.h"

#include "server/AccountRoutes.h"
#include "server/HtmlPages.h"
#include "server/Passwords.h"
#include "server/Replies.h"
#include "server/WireText.h"

#include <openssl/sha.h>

namespace ir::server {

namespace {

// pending_ is keyed by this digest, so the token text itself is never kept.
std::string tokenKey(std::string_view token) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return HexOf(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

} // namespace

void LoginTokenRoutes::attach(httplib::Server& server) {
    const std::string root = kRootPath;
    server.Post(root + "ClientLoginToken", [this](const auto& req, auto& res) { issue(req, res); });
    server.Get(root + "TokenLogin", [this](const auto& req, auto& res) { redeem(req, res); });
}

void LoginTokenRoutes::dropExpired(std::chrono::steady_clock::time_point now) {
    std::erase_if(pending_, [now](const auto& entry) { return entry.second.expires <= now; });
}

void LoginTokenRoutes::issue(const httplib::Request& req, httplib::Response& res) {
    const auto user = ctx_.currentUser(req);
    if (!user) return ReplyText(res, 401, "Please log in first.");
    // 32 random bytes give a 64-character hex token.
    const std::vector<std::uint8_t> raw = Passwords::randomBytes(32);
    const std::string token = HexOf(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(mutex_);
        // Expired tokens are removed first so they do not count toward kMaxPendingTokens.
        dropExpired(now);
        if (pending_.size() >= kMaxPendingTokens)
            return ReplyText(res, 503, "Too many login links; try again later.");
        pending_[tokenKey(token)] = {user->id, now + std::chrono::seconds(kTokenSeconds)};
    }
    res.set_header("Cache-Control", "no-store");
    ReplyText(res, 200, token);
}

void LoginTokenRoutes::redeem(const httplib::Request& req, httplib::Response& res) {
    const std::string token(TrimBlanks(req.get_param_value("token")));
    std::optional<std::int64_t> userId;
    // A blank or missing token skips the lookup and is answered like an expired link.
    if (!token.empty()) {
        const auto now = std::chrono::steady_clock::now();
        const std::lock_guard lock(mutex_);
        const auto it = pending_.find(tokenKey(token));
        // Used once, whatever happens next.
        if (it != pending_.end()) {
            if (it->second.expires > now) userId = it->second.userId;
            pending_.erase(it);
        }
    }
    res.set_header("Cache-Control", "no-store");
    // Keeps the next page from sending this address, token included, as its referrer.
    res.set_header("Referrer-Policy", "no-referrer");
    if (!userId) return ReplyHtml(res, 401, HtmlPages::Login("The login link has expired. Please log in."));
    res.set_header("Set-Cookie", SessionCookie(ctx_.accounts.openSession(*userId)));
    // On to the list, so the address the browser keeps no longer holds the token.
    res.set_redirect("Login", 303);
}

} // namespace ir::server
