#pragma once
// The shared-code lists of the web state: read from their enciphered caches when the code chooser
// is made, looked up by the chooser, and searched by model.
//
//   data\share.item       "1" or "0" (ShowAllShares when written), then the owner list's JSON
//   data\ShareIndex.dat   the public list's JSON
//   data\sysdown.item     the download counts' JSON
//
// The JSON is kept as the web service sent it (UTF-8, inflated). Cipher: CacheCipher.h.

#include "web/WebRecords.h"
#include "web/WebState.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ir::web {

inline constexpr const char* kShareListCache = "data\\share.item";
inline constexpr const char* kShareIndexCache = "data\\ShareIndex.dat";
inline constexpr const char* kSysDownCache = "data\\sysdown.item";

// The list emptied, then filled from its cache; false (list empty) when the file is missing,
// cannot be deciphered or does not parse. LoadShareList also takes ShowAllShares from the
// cache's first character when that is "0" or "1".
bool LoadShareList(WebState& web);
bool LoadShareIndexList(WebState& web);
void LoadSysDownList(WebState& web);

// Entry i: the model in ASCII upper case without every character that occurs in ignoreChars.
std::vector<std::string> ShareModelKeysOf(const SharedCodeItems& list, std::string_view ignoreChars);
void BuildShareModelKeys(WebState& web, std::string_view ignoreChars);
void BuildShareIndexModelKeys(WebState& web, std::string_view ignoreChars);

// The download count of a factory code set: the last entry of the brand's run (brands compared
// ignoring ASCII case; the list comes grouped by brand) whose model and device also match; 0
// when none does.
std::int32_t GetSysDownCount(const DownloadCounts& list, std::string_view brand, std::string_view model,
                             std::string_view device);

// The counts GetSysDownCount finds for one brand, by model and device (ASCII case ignored): one
// walk of the list for all of a brand's rows instead of one per row.
using BrandDownloadCounts = std::unordered_map<std::string, std::int32_t>;
BrandDownloadCounts SysDownCountsOfBrand(const DownloadCounts& list, std::string_view brand);
// GetSysDownCount of that brand.
std::int32_t SysDownCountOf(const BrandDownloadCounts& counts, std::string_view model,
                            std::string_view device);

// Removes entry i of web.ShareList (and of its keys when they are built); nothing for an i out of range.
void DeleteShareItem(WebState& web, std::int64_t i);

} // namespace ir::web
