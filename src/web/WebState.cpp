/*
 * Holds the web client's run-wide values and the core objects it borrows. attach stores plain
 * pointers and takes no ownership, and the accessors assert that attach came first.
 */
#include "web/WebState.h"

#include "web/CacheCipher.h"
#include "web/WebSettings.h"

#include <cassert>

namespace ir::web {

void WebState::reset() {
    WebServiceRoot = kDefaultWebServiceRoot;
    CustomerNumber = kDefaultCustomerNumber;
    CacheKeyText = kDefaultCacheKeyText;
    CaFile.clear();
    UserInfo = WebUser{};
    ShowTipsPage = false;
    ShareList.clear();
    ShareIndexList.clear();
    SysDownList.clear();
    ShareModelKeys.clear();
    ShareIndexModelKeys.clear();
    SpiderMyRunning = false;
}

void WebState::attach(core::CoreState& core, const core::FactoryDb& factoryDb, BackgroundJobs& jobs) {
    core_ = &core;
    factoryDb_ = &factoryDb;
    jobs_ = &jobs;
}

core::CoreState& WebState::core() const {
    assert(core_ != nullptr);
    return *core_;
}

const core::FactoryDb& WebState::factoryDb() const {
    assert(factoryDb_ != nullptr);
    // Every call blocks until the factory database's load has ended.
    factoryDb_->AwaitLoad();
    return *factoryDb_;
}

BackgroundJobs& WebState::jobs() const {
    assert(jobs_ != nullptr);
    return *jobs_;
}

} // namespace ir::web
