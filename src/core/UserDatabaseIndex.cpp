/*
 * Reshapes the user's code sets into the factory index so they can be listed like factory brands
 * and models. A first pass collects device types and brands without repeats, in order of first
 * appearance, and buckets item positions under their brand. A second pass emits the model records
 * brand by brand, so each brand's models are contiguous. ItemIndexes grows beside Models, one
 * entry per model record.
 */
#include "core/UserDatabaseIndex.h"

#include "core/Project.h"
#include "core/UserDatabase.h"

#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

namespace ir::core {

namespace {

std::uint16_t CodeNumberOf(const std::string& recordId) {
    std::uint32_t n = 0;
    // from_chars stops at the first non-digit and leaves n at 0 when no digit leads. "12a" gives
    // 12, and "70000" is cut to 16 bits, giving 4464.
    std::from_chars(recordId.data(), recordId.data() + recordId.size(), n, 10);
    return static_cast<std::uint16_t>(n);
}

} // namespace

void UserCodeIndex::clear() {
    FactoryIndex::clear();
    // Cleared together with the base tables so ItemIndexes stays aligned with Models.
    ItemIndexes.clear();
}

void BuildMyDatabaseIndex(const UserCodeSets& resultItems, UserCodeIndex& resultIndex) {
    resultIndex.clear();
    // Maps keep a large database linear: names to their list index, brands to their items.
    std::unordered_map<std::string, std::uint16_t> devices;
    // A brand's value indexes both Brands and itemsOfBrand, which always grow together.
    std::unordered_map<std::string, std::size_t> brands;
    std::vector<std::vector<std::size_t>> itemsOfBrand;
    for (std::size_t i = 0; i < resultItems.size(); ++i) {
        const UserCodeSet& item = resultItems[i];
        const std::string device = FitShortString(item.Device, kDeviceNameCapacity);
        // emplace succeeds only on a device's first sighting. The list size taken before the push
        // is that device's position.
        if (devices.emplace(device, static_cast<std::uint16_t>(resultIndex.Devices.size())).second)
            resultIndex.Devices.push_back({device});
        const std::string brand = FitShortString(item.Brand, kBrandNameCapacity);
        if (brands.emplace(brand, resultIndex.Brands.size()).second) {
            resultIndex.Brands.push_back({brand, -1});
            itemsOfBrand.emplace_back();
        }
        // Only a brand that was not cut matches its list entry exactly.
        if (brand == item.Brand) itemsOfBrand[brands[brand]].push_back(i);
    }
    for (std::size_t b = 0; b < resultIndex.Brands.size(); ++b) {
        for (const std::size_t i : itemsOfBrand[b]) {
            const UserCodeSet& item = resultItems[i];
            // FirstModel stays -1 for a brand none of whose items matched it whole.
            if (resultIndex.Brands[b].FirstModel < 0)
                resultIndex.Brands[b].FirstModel = static_cast<std::int32_t>(resultIndex.Models.size());
            FactoryModel model;
            model.BrandIndex = static_cast<std::int32_t>(b);
            model.Name = FitShortString(item.Model, kFactoryModelNameCapacity);
            // The lookup always finds an entry, because every item's cut device type was inserted
            // in the first pass.
            model.DeviceIndex = devices[FitShortString(item.Device, kDeviceNameCapacity)];
            model.CodeNumber = CodeNumberOf(item.RecordId);
            resultIndex.Models.push_back(std::move(model));
            resultIndex.ItemIndexes.push_back(static_cast<std::int32_t>(i));
        }
    }
    // One empty search key per model record keeps that table the same length as Models.
    resultIndex.SearchKeys.assign(resultIndex.Models.size(), {});
}

MyDatabaseResult LoadMyDatabaseIndex(const UserDatabase& database, UserCodeIndex& index) {
    UserCodeSets items;
    const MyDatabaseResult result = database.LoadMyDatabase(items);
    // The index is rebuilt whatever the load returned, from the items it left.
    BuildMyDatabaseIndex(items, index);
    return result;
}

} // namespace ir::core
