#pragma once
// The records the web service's JSON replies are read into: the entries of the shared-code lists
// and of the download counts, and the run's login record.
//
//   SharedCodeItem  {"ID": int32, "pp": brand, "xh": model, "dev": device type, "ct": downloads,
//                "n": provider}
//   DownloadCount  {"pp", "xh", "dev", "code": int32, "ct": int32 downloads}
//
// Keys are matched exactly; a missing key or null leaves the field at its start value, any other
// type, or a number outside 32 bits, makes the whole reply unreadable. Texts stay UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web {

struct SharedCodeItem {
    std::int32_t ID = 0;
    std::string pp;
    std::string xh;
    std::string dev;
    std::int32_t ct = 0;
    std::string n;
    bool operator==(const SharedCodeItem&) const = default;
};
using SharedCodeItems = std::vector<SharedCodeItem>;

struct DownloadCount {
    std::string pp;
    std::string xh;
    std::string dev;
    std::int32_t code = 0;
    std::int32_t ct = 0;
    bool operator==(const DownloadCount&) const = default;
};
using DownloadCounts = std::vector<DownloadCount>;

// The one login record of the run. The password is not kept: the browser gets a one-time login
// link instead (see WebRequests.h).
struct WebUser {
    std::int32_t ID = -1; // -1 = nobody
    bool Logged = false;
    std::int32_t type = 0;
    std::int32_t guestno = 0;
    std::string UserName;
    // "name=value" of the login cookie, sent back as "Cookie: " + Cookie.
    std::string Cookie;
};

// A JSON array of entries into list (replaced). False, and list empty, when the text is not one.
bool ParseShareItems(std::string_view json, SharedCodeItems& list);
bool ParseSysItems(std::string_view json, DownloadCounts& list);

} // namespace ir::web
