#pragma once
// The "Internet Shared Database" tab: the public shared codes by device type, brand and model.

#include "core/CoreState.h"
#include "library/models/BrandTabModel.h"
#include "web/WebRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

// The grid's columns (the hidden id column first: the language file numbers the headings with it).
inline constexpr std::array<CodeSetColumn, 6> kPublicColumns = {{{CodeSetField::Index, "id", true},
                                                                 {CodeSetField::Device, "Device"},
                                                                 {CodeSetField::Model, "Model"},
                                                                 {CodeSetField::CodeNumber, "Code NO."},
                                                                 {CodeSetField::Provider, "Provider"},
                                                                 {CodeSetField::Downloads, "Downloads"}}};

class PublicTabModel : public BrandTabModel {
    Q_OBJECT
  public:
    explicit PublicTabModel(const ChooserOptions& options) : BrandTabModel(options) {}

    void attach(const web::SharedCodeItems* list, const std::vector<std::string>* keys) {
        list_ = list;
        keys_ = keys;
    }
    void reload(const std::string& allText);
    // "<n> codes" in the current language: the length of the public list.
    std::string countText(const core::CoreState& core) const;

  private:
    bool modelMatches(std::size_t i) const;
    void fillBrands() override { fillBrandsOf(false); }
    void fillBrandsByModel() override { fillBrandsOf(true); }
    void fillBrandsOf(bool byModel);
    void fillRows(CodeSetRows& rows) const override;

    const web::SharedCodeItems* list_ = nullptr;
    const std::vector<std::string>* keys_ = nullptr;
};

} // namespace ir::library
