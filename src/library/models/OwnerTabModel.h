#pragma once
// The "Owner Database" tab: the codes uploaded under the installation's customer number. Anyone
// but the owner (unless the service says all may be shown) must type at least three characters
// to see any.

#include "library/models/ChooserRows.h"
#include "library/models/DeviceCheckList.h"
#include "web/WebRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::library {

enum OwnerColumn {
    kOwnerId = 0,
    kOwnerBrand,
    kOwnerDevice,
    kOwnerModel,
    kOwnerCodeNo,
    kOwnerDownloads,
    kOwnerColumns
};

class OwnerTabModel {
  public:
    void attach(const web::SharedCodeItems* list, std::string ignoreChars) {
        list_ = list;
        ignoreChars_ = std::move(ignoreChars);
    }
    // Whether every entry may be listed without a filter (the owner, or the service's ShowAll).
    bool ShowAll = false;

    void reload(const std::string& allText);
    // Not trimmed: the blanks count towards the three characters.
    void setFilter(std::string_view text) { filter_ = AsciiUpperOf(text); }
    void fillGrid();
    void clickDevice(std::int32_t item, bool on);

    const DeviceCheckList& devices() const { return devices_; }
    void setAllText(std::string text) { devices_.setAllText(std::move(text)); }
    const GridRows& rows() const { return rows_; }

  private:
    static std::string AsciiUpperOf(std::string_view text);
    const web::SharedCodeItems* list_ = nullptr;
    std::string ignoreChars_;
    DeviceCheckList devices_;
    GridRows rows_;
    std::string filter_;
};

} // namespace ir::library
