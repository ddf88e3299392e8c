#pragma once
// The records the web service's JSON replies are read into: the entries of the shared-code lists
// and of the download counts, and the run's login record.
//
//   TShre_item  {"ID": int32, "pp": brand, "xh": model, "dev": device type, "ct": downloads,
//                "n": provider}
//   TSys2_item  {"pp", "xh", "dev", "code": int32, "ct": int32 downloads}
//
// Keys are matched exactly; a missing key or null leaves the field at its start value, any other
// type, or a number outside 32 bits, makes the whole reply unreadable. Texts stay UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::web {

struct TShre_item {
    std::int32_t ID = 0;
    std::string pp;
    std::string xh;
    std::string dev;
    std::int32_t ct = 0;
    std::string n;
    bool operator==(const TShre_item&) const = default;
};
using TShre_itemArr = std::vector<TShre_item>;

struct TSys2_item {
    std::string pp;
    std::string xh;
    std::string dev;
    std::int32_t code = 0;
    std::int32_t ct = 0;
    bool operator==(const TSys2_item&) const = default;
};
using TSys2_itemArr = std::vector<TSys2_item>;

// The one login record of the run. The password is not kept: the browser gets a one-time login
// link instead (see WebRequests.h).
struct TUserInfo {
    std::int32_t ID = -1; // -1 = nobody
    bool Logged = false;
    std::int32_t type = 0;
    std::int32_t guestno = 0;
    std::string UserName;
    // "name=value" of the login cookie, sent back as "Cookie: " + Cookie.
    std::string Cookie;
};

// A JSON array of entries into list (replaced). False, and list empty, when the text is not one.
bool ParseShareItems(std::string_view json, TShre_itemArr& list);
bool ParseSysItems(std::string_view json, TSys2_itemArr& list);

} // namespace ir::web
