#pragma once
// The run-wide values of the web client: where the web service is, the login record, the news
// flag of the tips page, the shared-code lists and their search keys. The application context
// owns the run's one; tests make their own. (ShowAllShares lives in the core state.)
//
// WebServiceRoot, CustomerNumber, CacheKeyText and CaFile are set at start-up (WebSettings.h)
// before any web thread runs and only read afterwards, so threads may read them. The login
// record and the lists belong to the GUI thread; threads get copies of what they need.

#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "web/BackgroundJobs.h"
#include "web/WebRecords.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ir::web {

class WebState {
  public:
    WebState() { reset(); }
    WebState(const WebState&) = delete;
    WebState& operator=(const WebState&) = delete;

    // "http://host:port/root/"; every request path is appended to it.
    std::string WebServiceRoot;
    // The installation's customer number, sent as guestid.
    std::uint16_t CustomerNumber = 0;
    // Key text of the enciphered list caches.
    std::string CacheKeyText;
    // CA certificates for HTTPS; empty = the system's store.
    std::string CaFile;

    WebUser UserInfo;
    // Show the tips page after a login (the last news answer).
    bool ShowTipsPage = false;

    // The owner list, the public list and the download counts of factory codes.
    SharedCodeItems ShareList;
    SharedCodeItems ShareIndexList;
    DownloadCounts SysDownList;
    // Parallel to the two lists: the search key of each entry's model.
    std::vector<std::string> ShareModelKeys;
    std::vector<std::string> ShareIndexModelKeys;

    // True while a background upload of the user database runs.
    std::atomic<bool> SpiderMyRunning{false};

    // Everything back to its start value, the settings to their defaults. The attached core
    // objects stay attached.
    void reset();

    // The core settings and factory database the web client reads and writes, and the jobs its
    // fire-and-forget threads run on; their owner attaches them before any web call and stops
    // the jobs before it resets or frees this state.
    void attach(core::CoreState& core, const core::FactoryDb& factoryDb, BackgroundJobs& jobs);
    core::CoreState& core() const;
    // Once a load still running has ended.
    const core::FactoryDb& factoryDb() const;
    BackgroundJobs& jobs() const;

  private:
    core::CoreState* core_ = nullptr;
    const core::FactoryDb* factoryDb_ = nullptr;
    BackgroundJobs* jobs_ = nullptr;
};

} // namespace ir::web
