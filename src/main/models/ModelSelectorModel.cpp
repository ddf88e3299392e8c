/*
 * Builds the selector's rows from one read of the model records and answers detail queries for a
 * row. setRecords keeps the whole record list and adds a row only for records that pass the
 * family, page-count and first-of-id checks. Each row stores its record's index, which the detail
 * getters follow back through recordOf. A row out of range gives empty lists, zero pages or an
 * empty span.
 */
#include "main/models/ModelSelectorModel.h"

#include "core/ModelStore.h"
#include "core/Project.h"

namespace ir::main {

bool selectorListsDeviceType(std::uint8_t deviceType, std::uint8_t family) {
    // Types at or above kDeviceTypeBoth belong to both families. Below it, family 0 takes only the
    // HID type and any other family value only the serial type.
    if (deviceType >= core::kDeviceTypeBoth) return true;
    return family == 0 ? deviceType == core::kDeviceTypeHid : deviceType == core::kDeviceTypeSerial;
}

void ModelSelectorModel::setRecords(core::ModelRecords records, std::uint8_t family) {
    records_ = std::move(records);
    rows_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const core::ModelRecord& rec = records_[i];
        if (!selectorListsDeviceType(rec.DeviceType, family)) continue;
        // A project holds at most kMaxTabs pages; such a record could never be loaded.
        if (rec.PageCount > core::kMaxTabs) continue;
        // Only what a load by this id would really load.
        if (core::FindModelIn(records_, rec.ModelId, false, family) != static_cast<std::int32_t>(i)) continue;
        // If records 3 and 7 are both in the family and carry id 40, FindModelIn returns 3 for
        // either, so only record 3 gets a row.
        rows_.push_back({rec.ModelName, rec.ModelId, static_cast<std::int32_t>(i)});
    }
}

std::int32_t ModelSelectorModel::rowOfModel(std::int64_t modelId) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].modelId == modelId) return static_cast<std::int32_t>(r);
    return -1;
}

// Negative or past-the-end rows give nullptr, which every detail getter turns into its empty
// result.
const core::ModelRecord* ModelSelectorModel::recordOf(std::int32_t row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return &records_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].recordIndex)];
}

// The loop is bounded by both KeyEntryCount and the stored key list, so a count larger than the
// list cannot index past it.
std::vector<std::string> ModelSelectorModel::keyNames(std::int32_t row) const {
    std::vector<std::string> names;
    if (const auto* rec = recordOf(row))
        for (std::size_t i = 0; i < rec->KeyEntryCount && i < rec->Keys.size(); ++i)
            names.push_back(rec->Keys[i].Name);
    return names;
}

std::vector<std::string> ModelSelectorModel::pageNames(std::int32_t row) const {
    std::vector<std::string> names;
    if (const auto* rec = recordOf(row))
        for (std::size_t i = 0; i < rec->PageCount && i < rec->PageNames.size(); ++i)
            names.push_back(rec->PageNames[i]);
    return names;
}

std::int32_t ModelSelectorModel::pageCount(std::int32_t row) const {
    const auto* rec = recordOf(row);
    return rec != nullptr ? rec->PageCount : 0;
}

std::span<const std::uint8_t> ModelSelectorModel::picture(std::int32_t row) const {
    const auto* rec = recordOf(row);
    if (rec == nullptr) return {};
    return core::ModelPicture(*rec);
}

} // namespace ir::main
