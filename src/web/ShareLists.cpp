/*
 * Fills the web state's three shared-code lists from their enciphered cache files, builds model
 * search keys that run parallel to those lists, and answers download-count lookups. A failed load
 * always leaves its list cleared. The count lookups rely on the list keeping each brand's entries
 * together and walk only that brand's run. DeleteShareItem keeps ShareList and ShareModelKeys
 * aligned by index.
 */
#include "web/ShareLists.h"

#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/ModelSearchKey.h"
#include "web/CacheCipher.h"
#include "web/WebState.h"

#include <algorithm>

namespace ir::web {

namespace {

// Returns empty text when AppPath is empty or anything throws, so a missing, undecipherable or
// unreadable cache all look the same to the callers.
std::string readCache(const WebState& web, const char* name) {
    try {
        const ir::core::CoreState& core = web.core();
        if (core.AppPath.empty()) return {};
        return ReadCacheFile(core.appFile(name), web.CacheKeyText);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

bool LoadShareList(WebState& web) {
    SharedCodeItems& list = web.ShareList;
    // Cleared first, so a missing or unparsable cache leaves an empty list and not the previous
    // contents.
    list.clear();
    std::string text = readCache(web, kShareListCache);
    if (text.empty()) return false;
    // The first character counts as the flag only when it is '0' or '1'; for example "1[...]" sets
    // ShowAllShares true and leaves "[...]" to parse, while text starting with '[' is parsed
    // whole.
    if (text.front() == '0' || text.front() == '1') {
        web.core().ShowAllShares = text.front() == '1';
        text.erase(0, 1);
    }
    return ParseShareItems(text, list);
}

bool LoadShareIndexList(WebState& web) {
    SharedCodeItems& list = web.ShareIndexList;
    list.clear();
    const std::string text = readCache(web, kShareIndexCache);
    return !text.empty() && ParseShareItems(text, list);
}

void LoadSysDownList(WebState& web) {
    DownloadCounts& list = web.SysDownList;
    list.clear();
    const std::string text = readCache(web, kSysDownCache);
    if (!text.empty()) ParseSysItems(text, list);
}

std::vector<std::string> ShareModelKeysOf(const SharedCodeItems& list, std::string_view ignoreChars) {
    // keys[i] belongs to list[i]; DeleteShareItem depends on this alignment.
    std::vector<std::string> keys(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        keys[i] = ir::core::ModelSearchKey(list[i].xh, ignoreChars);
    return keys;
}

void BuildShareModelKeys(WebState& web, std::string_view ignoreChars) {
    web.ShareModelKeys = ShareModelKeysOf(web.ShareList, ignoreChars);
}

void BuildShareIndexModelKeys(WebState& web, std::string_view ignoreChars) {
    web.ShareIndexModelKeys = ShareModelKeysOf(web.ShareIndexList, ignoreChars);
}

namespace {

// Calls visit for each entry of the brand's run (the list keeps a brand's entries together).
template <typename Visit>
void forEachOfBrand(const DownloadCounts& list, std::string_view brand, Visit visit) {
    // Once the brand's run has been entered, the first entry of another brand ends the walk, so
    // for brands A, B, A only the first A entry is visited.
    bool inRun = false;
    for (const DownloadCount& item : list) {
        if (!ir::base::equalsIgnoreAsciiCase(item.pp, brand)) {
            if (inRun) break;
            continue;
        }
        inRun = true;
        visit(item);
    }
}

} // namespace

std::int32_t GetSysDownCount(const DownloadCounts& list, std::string_view brand, std::string_view model,
                             std::string_view device) {
    using ir::base::equalsIgnoreAsciiCase;
    std::int32_t count = 0;
    forEachOfBrand(list, brand, [&](const DownloadCount& item) {
        // Each later match overwrites count, so the last matching entry of the run wins; with no
        // match it stays 0.
        if (equalsIgnoreAsciiCase(item.xh, model) && equalsIgnoreAsciiCase(item.dev, device)) count = item.ct;
    });
    return count;
}

namespace {

std::string modelDeviceKey(std::string_view model, std::string_view device) {
    // Names hold no line ends, so the pair cannot be spelt two ways.
    return ir::base::toLowerAscii(model) + '\n' + ir::base::toLowerAscii(device);
}

} // namespace

BrandDownloadCounts SysDownCountsOfBrand(const DownloadCounts& list, std::string_view brand) {
    BrandDownloadCounts counts;
    // The last match of the run wins, as in GetSysDownCount.
    forEachOfBrand(list, brand,
                   [&](const DownloadCount& item) { counts[modelDeviceKey(item.xh, item.dev)] = item.ct; });
    return counts;
}

std::int32_t SysDownCountOf(const BrandDownloadCounts& counts, std::string_view model,
                            std::string_view device) {
    // An empty map skips building the key, since the answer is 0 anyway.
    if (counts.empty()) return 0;
    const auto it = counts.find(modelDeviceKey(model, device));
    return it == counts.end() ? 0 : it->second;
}

void DeleteShareItem(WebState& web, std::int64_t i) {
    // Negative or past-the-end indexes change nothing.
    if (i < 0 || static_cast<std::size_t>(i) >= web.ShareList.size()) return;
    web.ShareList.erase(web.ShareList.begin() + i);
    // The keys are erased only when they reach index i; if they were never built, the list shrinks
    // by itself.
    if (static_cast<std::size_t>(i) < web.ShareModelKeys.size())
        web.ShareModelKeys.erase(web.ShareModelKeys.begin() + i);
}

} // namespace ir::web
