#pragma once
// The "Owner Database" tab: the codes uploaded under the installation's customer number. Anyone
// but the owner (unless the service says all may be shown) must type at least three characters
// to see any.

#include "library/models/CodeSetTabModel.h"
#include "web/WebRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ir::library {

// The grid's columns (the hidden id column first: the language file numbers the headings with it).
inline constexpr std::array<CodeSetColumn, 6> kOwnerColumns = {{{CodeSetField::Index, "id", true},
                                                                {CodeSetField::Brand, "Brand"},
                                                                {CodeSetField::Device, "Dev."},
                                                                {CodeSetField::Model, "Model"},
                                                                {CodeSetField::CodeNumber, "CodeNo."},
                                                                {CodeSetField::Downloads, "Downloads"}}};
inline constexpr int kOwnerId = ColumnOf(kOwnerColumns, CodeSetField::Index);
inline constexpr int kOwnerModel = ColumnOf(kOwnerColumns, CodeSetField::Model);
inline constexpr int kOwnerCodeNo = ColumnOf(kOwnerColumns, CodeSetField::CodeNumber);
inline constexpr int kOwnerDownloads = ColumnOf(kOwnerColumns, CodeSetField::Downloads);

class OwnerTabModel : public CodeSetTabModel {
    Q_OBJECT
  public:
    void attach(const web::SharedCodeItems* list, std::string ignoreChars) {
        list_ = list;
        ignoreChars_ = std::move(ignoreChars);
    }
    // Whether every entry may be listed without a filter (the owner, or the service's ShowAll).
    bool showAll = false;

    void reload(const std::string& allText);
    // Not trimmed: the blanks count towards the three characters.
    void setFilter(std::string_view text);
    void clickDevice(std::int32_t item, bool on);

  private:
    void fillRows(CodeSetRows& rows) const override;
    const web::SharedCodeItems* list_ = nullptr;
    std::string ignoreChars_;
    std::string filter_;
};

} // namespace ir::library
