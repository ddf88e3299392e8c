/*
 * Finds the request's user from its login cookie alone through Accounts, and parses the ids
 * carried in paths and queries.
 */
#include "server/RouteContext.h"

#include "server/Replies.h"
#include "server/WireText.h"

namespace ir::server {

std::optional<UserRecord> RouteContext::currentUser(const httplib::Request& req) const {
    const std::string token = SessionToken(req);
    if (token.empty()) return std::nullopt;
    return accounts.userForSession(token);
}

std::optional<std::int64_t> ParseCodeId(std::string_view text) {
    return ParseDecimal(text, 1, 2147483647);
}

} // namespace ir::server
