// The web service's JSON replies (shared-code lists, download counts, and the objects the login
// and news replies are read from): any text must parse or be refused with nothing kept, and
// the lookups made on what parsed must stay within it.

#include "web/JsonFields.h"
#include "web/ShareLists.h"
#include "web/WebRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace ir::web;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kIgnore = " -_/.";

    SharedCodeItems shares(1);
    if (!ParseShareItems(text, shares) && !shares.empty()) std::abort();
    const std::vector<std::string> keys = ShareModelKeysOf(shares, kIgnore);
    if (keys.size() != shares.size()) std::abort();
    for (const std::string& key : keys)
        for (const char c : key)
            if (kIgnore.find(c) != std::string_view::npos || (c >= 'a' && c <= 'z')) std::abort();

    DownloadCounts counts(1);
    if (!ParseSysItems(text, counts) && !counts.empty()) std::abort();
    for (const DownloadCount& entry : counts) {
        const std::int32_t found = GetSysDownCount(counts, entry.pp, entry.xh, entry.dev);
        bool listed = false;
        for (const DownloadCount& other : counts)
            listed = listed || other.ct == found;
        if (!listed) std::abort();
    }

    const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (!reply.is_object()) return 0;
    std::vector<std::string> names = {"ID", "id", "pp", "ct", "UpCount", "tips", ""};
    for (const auto& item : reply.items())
        names.push_back(item.key());
    // A value of another type throws runtime_error, which the callers catch; nothing else may escape.
    for (const std::string& name : names) {
        const bool present = HasJsonValue(reply, name);
        try {
            std::int32_t number = 0;
            if (ReadJsonInt32(reply, name, number) && !present) std::abort();
        } catch (const std::runtime_error&) {
            if (!present) std::abort();
        }
        try {
            std::string value;
            if (ReadJsonText(reply, name, value) && !present) std::abort();
        } catch (const std::runtime_error&) {
            if (!present) std::abort();
        }
    }
    return 0;
}
