#pragma once
// What the request handlers share: the stores and the served folders.

#include "server/Accounts.h"
#include "server/CodeLists.h"
#include "server/LoginThrottle.h"
#include "server/RateLimiter.h"
#include "server/ServedFolder.h"
#include "server/ServerLimits.h"
#include "server/UpdateFolder.h"
#include "server/Uploads.h"

#include <httplib.h>
#include <optional>

namespace ir::server {

// Every path of the service lies under this base; the update folder has its own.
inline constexpr const char* kRootPath = "/root/";
inline constexpr const char* kUpdatePath = "/update/";

struct RouteContext {
    Accounts& accounts;
    Uploads& uploads;
    CodeLists& lists;
    ServedFolder& staticFiles;
    UpdateFolder& updateFiles;
    LoginThrottle& logins;
    // Registrations per address.
    RateLimiter& registrations;
    const ServerLimits& limits;

    // The user of the request's login cookie; nothing without a live session. Whatever the
    // query claims (USERID, vip) is never consulted.
    std::optional<UserRecord> currentUser(const httplib::Request& req) const;
};

// Ids of uploads and shared codes in paths and queries: 1 .. 2^31 - 1.
std::optional<std::int64_t> ParseCodeId(std::string_view text);

} // namespace ir::server
