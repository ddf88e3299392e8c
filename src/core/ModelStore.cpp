/*
 * Answers model lookups by reading data/model.RMF under the program folder on every call and
 * applying id, family and device-type rules to the list read. The free functions ending in In hold
 * the rules, and each ModelStore method loads the file and hands the list to one of them. Only the
 * folder override is stored between calls. When a load fails the list is empty, so counts come out
 * 0, names empty and searches -1.
 */
#include "core/ModelStore.h"

#include "base/FileIo.h"
#include "base/PathResolver.h"

namespace ir::core {

namespace {

// The oldest layout makes a record 100 KB; ten thousand of them and their data stay below this.
constexpr std::size_t kMaxModelFileBytes = std::size_t{1} << 31;

// ModelId is 16-bit, so an id outside 0..0xFFFF, e.g. -1 or 65536, matches no record.
bool IdMatches(const ModelRecord& rec, std::int64_t modelId) {
    return modelId >= 0 && modelId <= 0xFFFF && rec.ModelId == modelId;
}

bool PassesTypeFilter(const ModelRecord& rec, bool filter, std::uint8_t deviceType) {
    if (!filter) return true;
    // With the filter on, device type 0 also accepts records of type 2; every other device type
    // accepts only an exact match.
    return rec.DeviceType == deviceType ||
           (deviceType == kDeviceTypeHid && rec.DeviceType == kDeviceTypeBoth);
}

} // namespace

bool ModelInFamily(const ModelRecord& rec, std::uint8_t family) {
    // A non-zero family accepts any DeviceType other than HID, including type 2 whatever its
    // ModelType.
    if (family != 0) return rec.DeviceType != kDeviceTypeHid;
    // Models of both families reach the HID programmers only with chip model type 1.
    return rec.DeviceType == kDeviceTypeHid || (rec.DeviceType == kDeviceTypeBoth && rec.ModelType == 1);
}

std::int32_t FindModelIn(const ModelRecords& list, std::int64_t modelId, bool fallback, std::uint8_t family) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (IdMatches(list[i], modelId) && ModelInFamily(list[i], family))
            return static_cast<std::int32_t>(i);
    if (!fallback) return -1;
    // The fallback looks only at DeviceType: family 0 takes the first HID record and any other
    // family the first non-HID one, so a type 2 record is never the fallback for family 0.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool hid = list[i].DeviceType == kDeviceTypeHid;
        if (family != 0 ? !hid : hid) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t CountModelsIn(const ModelRecords& list, std::int64_t modelId, bool filter,
                           std::uint8_t deviceType) {
    std::int32_t count = 0;
    for (const ModelRecord& rec : list)
        if (IdMatches(rec, modelId) && PassesTypeFilter(rec, filter, deviceType)) ++count;
    return count;
}

std::string GetModelNameIn(const ModelRecords& list, std::int64_t modelId, bool filter,
                           std::uint8_t deviceType) {
    for (const ModelRecord& rec : list)
        if (IdMatches(rec, modelId) && PassesTypeFilter(rec, filter, deviceType)) return rec.ModelName;
    return {};
}

std::filesystem::path ModelStore::appFolder() const {
    // A folder set by setAppFolder wins; with neither a folder nor a state the path is empty.
    return appFolder_.empty() && core_ != nullptr ? core_->AppPath : appFolder_;
}

std::filesystem::path ModelStore::modelFilePath() const {
    return base::PathResolver(appFolder()).resolve("data\\model.RMF");
}

ModelFileResult ModelStore::ReadModels(ModelRecords& list) const {
    list.clear();
    const auto bytes = base::readFileBytes(modelFilePath(), kMaxModelFileBytes);
    return bytes ? ReadModelFile(*bytes, list) : ModelFileResult::Missing;
}

bool ModelStore::LoadModelFile(ModelRecords& list) const {
    return ReadModels(list) == ModelFileResult::Ok;
}

std::int32_t ModelStore::FindModel(ModelRecord& rec, std::int64_t modelId, bool fallback,
                                   std::uint8_t family) const {
    ModelRecords list;
    if (!LoadModelFile(list)) return -1;
    const std::int32_t index = FindModelIn(list, modelId, fallback, family);
    // The local list is discarded, so the found record is moved out instead of copied.
    if (index >= 0) rec = std::move(list[static_cast<std::size_t>(index)]);
    return index;
}

bool ModelStore::FindModelById(ModelRecord& record, std::int64_t modelId) const {
    ModelRecords list;
    if (!LoadModelFile(list)) return false;
    for (ModelRecord& rec : list) {
        if (IdMatches(rec, modelId)) {
            record = std::move(rec);
            return true;
        }
    }
    return false;
}

std::int32_t ModelStore::CountModels(std::int64_t modelId, bool filter, std::uint8_t deviceType) const {
    ModelRecords list;
    // The load result is ignored: a failed load leaves the list empty, so the count is 0.
    LoadModelFile(list);
    return CountModelsIn(list, modelId, filter, deviceType);
}

std::string ModelStore::GetModelName(std::int64_t modelId, bool filter, std::uint8_t deviceType) const {
    ModelRecords list;
    LoadModelFile(list);
    return GetModelNameIn(list, modelId, filter, deviceType);
}

ModelRecords ModelStore::ModelsOfFamily(std::uint8_t family) const {
    ModelRecords list;
    LoadModelFile(list);
    // Removal keeps the remaining records in file order.
    std::erase_if(list, [family](const ModelRecord& rec) { return !ModelInFamily(rec, family); });
    return list;
}

void ModelStore::reset() {
    // Clears only the override, so appFolder falls back to the state's AppPath again.
    appFolder_.clear();
}

} // namespace ir::core
