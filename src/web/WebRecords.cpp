/*
 * Reads the service's JSON arrays of shared codes and of download counts. parseArray checks the
 * array and its objects, and the lambda of each parser maps keys to fields.
 */
#include "web/WebRecords.h"

#include "web/JsonFields.h"

#include <nlohmann/json.hpp>

namespace ir::web {

namespace {

template <typename Item, typename Fill>
bool parseArray(std::string_view json, std::vector<Item>& list, Fill fill) {
    // The list is cleared first and only replaced by a finished local vector. So any failure,
    // whether a non-object element or an exception from parsing or from a field read, leaves it
    // empty instead of half filled.
    list.clear();
    try {
        const nlohmann::json array = nlohmann::json::parse(json);
        if (!array.is_array()) return false;
        std::vector<Item> items;
        items.reserve(array.size());
        for (const nlohmann::json& object : array) {
            if (!object.is_object()) return false;
            fill(object, items.emplace_back());
        }
        list = std::move(items);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool ParseShareItems(std::string_view json, SharedCodeItems& list) {
    return parseArray(json, list, [](const nlohmann::json& o, SharedCodeItem& item) {
        ReadJsonInt32(o, "ID", item.ID);
        ReadJsonText(o, "pp", item.pp);
        ReadJsonText(o, "xh", item.xh);
        ReadJsonText(o, "dev", item.dev);
        ReadJsonInt32(o, "ct", item.ct);
        ReadJsonText(o, "n", item.n);
    });
}

bool ParseSysItems(std::string_view json, DownloadCounts& list) {
    return parseArray(json, list, [](const nlohmann::json& o, DownloadCount& item) {
        ReadJsonText(o, "pp", item.pp);
        ReadJsonText(o, "xh", item.xh);
        ReadJsonText(o, "dev", item.dev);
        ReadJsonInt32(o, "code", item.code);
        ReadJsonInt32(o, "ct", item.ct);
    });
}

} // namespace ir::web
