#pragma once
// The model selector's lists: the models of the run's device family, and for the highlighted one
// its key names, page names and picture. A model is listed only when choosing it loads it: the
// family's own rule (ModelInFamily) must accept it and no earlier record may carry its id, because
// loading goes by id and would take the earlier one.

#include "core/ModelRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ir::main {

struct ModelSelectorRow {
    std::string name;             // column 1
    std::uint16_t modelId = 0;    // hidden column 2
    std::int32_t recordIndex = 0; // hidden column 3: index in the record list
};

class ModelSelectorModel {
  public:
    // family is UsbMode (0 HID, 1 serial).
    void setRecords(core::ModelRecords records, std::uint8_t family);
    bool empty() const { return rows_.empty(); }
    const std::vector<ModelSelectorRow>& rows() const { return rows_; }

    // The first row of that id; -1 when none is listed.
    std::int32_t rowOfModel(std::int64_t modelId) const;

    // Details of a row.
    std::vector<std::string> keyNames(std::int32_t row) const; // every key entry, empty names too
    std::vector<std::string> pageNames(std::int32_t row) const;
    std::int32_t pageCount(std::int32_t row) const;
    std::span<const std::uint8_t> picture(std::int32_t row) const;

  private:
    const core::ModelRecord* recordOf(std::int32_t row) const;
    core::ModelRecords records_;
    std::vector<ModelSelectorRow> rows_;
};

// The selector's own family rule: HID lists device types 0 and 2 up, serial 1 and 2 up.
bool selectorListsDeviceType(std::uint8_t deviceType, std::uint8_t family);

} // namespace ir::main
