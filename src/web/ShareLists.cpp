#include "web/ShareLists.h"

#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/ModelSearchKey.h"
#include "web/CacheCipher.h"
#include "web/WebState.h"

#include <algorithm>

namespace ir::web {

namespace {

std::string readCache(const char* name) {
    try {
        const ir::core::CoreState& core = webState().core();
        if (core.AppPath.empty()) return {};
        return ReadCacheFile(core.appFile(name), webState().CacheKeyText);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

bool LoadShareList() {
    SharedCodeItems& list = webState().ShareList;
    list.clear();
    std::string text = readCache(kShareListCache);
    if (text.empty()) return false;
    if (text.front() == '0' || text.front() == '1') {
        webState().core().ShowAllShares = text.front() == '1';
        text.erase(0, 1);
    }
    return ParseShareItems(text, list);
}

bool LoadShareIndexList() {
    SharedCodeItems& list = webState().ShareIndexList;
    list.clear();
    const std::string text = readCache(kShareIndexCache);
    return !text.empty() && ParseShareItems(text, list);
}

void LoadSysDownList() {
    DownloadCounts& list = webState().SysDownList;
    list.clear();
    const std::string text = readCache(kSysDownCache);
    if (!text.empty()) ParseSysItems(text, list);
}

std::vector<std::string> ShareModelKeysOf(const SharedCodeItems& list, std::string_view ignoreChars) {
    std::vector<std::string> keys(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) keys[i] = ir::core::ModelSearchKey(list[i].xh, ignoreChars);
    return keys;
}

void BuildShareModelKeys(std::string_view ignoreChars) {
    webState().ShareModelKeys = ShareModelKeysOf(webState().ShareList, ignoreChars);
}

void BuildShareIndexModelKeys(std::string_view ignoreChars) {
    webState().ShareIndexModelKeys = ShareModelKeysOf(webState().ShareIndexList, ignoreChars);
}

std::int32_t GetSysDownCount(const DownloadCounts& list, std::string_view brand, std::string_view model,
                             std::string_view device) {
    using ir::base::equalsIgnoreAsciiCase;
    std::int32_t count = 0;
    bool inRun = false;
    for (const DownloadCount& item : list) {
        if (!equalsIgnoreAsciiCase(item.pp, brand)) {
            if (inRun) break;
            continue;
        }
        inRun = true;
        if (equalsIgnoreAsciiCase(item.xh, model) && equalsIgnoreAsciiCase(item.dev, device)) count = item.ct;
    }
    return count;
}

std::int32_t GetSysDownCount(std::string_view brand, std::string_view model, std::string_view device) {
    return GetSysDownCount(webState().SysDownList, brand, model, device);
}

void DeleteShareItem(std::int64_t i) {
    WebState& web = webState();
    if (i < 0 || static_cast<std::size_t>(i) >= web.ShareList.size()) return;
    web.ShareList.erase(web.ShareList.begin() + i);
    if (static_cast<std::size_t>(i) < web.ShareModelKeys.size())
        web.ShareModelKeys.erase(web.ShareModelKeys.begin() + i);
}

} // namespace ir::web
