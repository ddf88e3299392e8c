#pragma once
// The requests every installation makes without a login: the news counters, the owner and public
// code lists, the download counts of factory codes, and the device texts of listed codes. The
// lists are answered from replies kept per version of their data (ListBodyCache).
//
//   GET ClientNewInfo?data=1&guestid=N[&SOFTV=v]   {"UpCount","RawCount","sys","tips","ShowAll"}
//   GET search_list?data=1&guestid=N               owner list of customer N
//   GET search_list?data=2                         public list
//   GET ClientSysDownInfo                          download counts of factory codes
//   GET ClientDownSysLog?pp=&xh=&dev=              counts one factory code download
//   GET ulcodelist?id=N&NOJSON=1[&vid=&SOFTV=]     device text of an owner-list code
//   GET rawcodelist?id=N&NOJSON=1[&vid=&SOFTV=]    device text of a public code

#include "server/ListBodyCache.h"
#include "server/RouteContext.h"

#include <cstdint>
#include <httplib.h>
#include <optional>

namespace ir::server {

class ListRoutes {
  public:
    explicit ListRoutes(RouteContext& ctx) : ctx_(ctx) {}
    void attach(httplib::Server& server);

    // The version word of the served remote.db, as the signed number clients compare; 0 when
    // the file is missing or unreadable.
    static std::int32_t FactoryDbVersion(const ServedFolder& staticFiles);

  private:
    void newInfo(const httplib::Request& req, httplib::Response& res);
    void searchList(const httplib::Request& req, httplib::Response& res);
    void sysDownInfo(const httplib::Request& req, httplib::Response& res);
    void sysDownLog(const httplib::Request& req, httplib::Response& res);
    void codeText(const httplib::Request& req, httplib::Response& res, bool publicList);
    // The list key as of version, from the cache (built when it is older).
    void replyList(const httplib::Request& req, httplib::Response& res, const std::string& key,
                   std::uint64_t version, const ListBodyCache::Build& build);

    RouteContext& ctx_;
    // The list replies, made once per version of their data.
    ListBodyCache cache_;
};

// guestid: the customer number, 0 .. 65535.
std::optional<std::int64_t> ParseCustomerNumber(const httplib::Request& req);

} // namespace ir::server
