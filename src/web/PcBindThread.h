#pragma once
// Tells the web service which PC the user who just logged in works on: GET
// SpiderSetUser?PCID=<URL-encoded PC identifier>&USERID=<id> with the login cookie, 3 s time-out,
// keep-alive off, no proxy. The reply and any failure are ignored.

#include "web/WebState.h"

#include <cstdint>
#include <stop_token>
#include <string>

namespace ir::web {

class PcBindThread {
  public:
    // caFile: the web settings' CA file.
    PcBindThread(std::string url, std::string cookie, std::string caFile)
        : url_(std::move(url)), cookie_(std::move(cookie)), caFile_(std::move(caFile)) {}
    void Execute(std::stop_token stop) const;

    // "SpiderSetUser?PCID=...&USERID=..." for this PC.
    static std::string Path(std::string_view pcIdentifier, std::int32_t userId);

  private:
    std::string url_;
    std::string cookie_;
    std::string caFile_;
};

// Starts one among web's background jobs, with the cookie and PC identifier of now.
void StartSpiderUser(const WebState& web, std::int32_t userId);

} // namespace ir::web
