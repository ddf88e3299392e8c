#include "web/WebState.h"

#include "web/CacheCipher.h"
#include "web/WebSettings.h"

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

WebState& webState() {
    static WebState state;
    return state;
}

} // namespace ir::web
