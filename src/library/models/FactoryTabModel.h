#pragma once
// The "Factory Database" tab: the factory brands and models of remote.db together with the
// codes uploaded under the installation's customer number (shown as shared rows), narrowed by
// device type, brand filter and model filter.

#include "core/CoreState.h"
#include "core/RemoteDbFile.h"
#include "library/models/BrandAliases.h"
#include "library/models/BrandTabModel.h"
#include "library/models/SearchCandidate.h"
#include "web/WebRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

struct FactorySources {
    const core::FactoryIndex* db = nullptr; // with its search keys built
    const web::SharedCodeItems* share = nullptr;
    const std::vector<std::string>* shareKeys = nullptr;
    const web::DownloadCounts* sysDown = nullptr;
    std::int32_t codeCount = 0;
};

// The grid's columns (the hidden id column first: the language file numbers the headings with it).
inline constexpr std::array<CodeSetColumn, 6> kFactoryColumns = {{{CodeSetField::Index, "id", true},
                                                                  {CodeSetField::Device, "Device"},
                                                                  {CodeSetField::Model, "Model"},
                                                                  {CodeSetField::CodeNumber, "Code NO."},
                                                                  {CodeSetField::Provider, "Provider"},
                                                                  {CodeSetField::Downloads, "Downloads"}}};
inline constexpr int kFactoryModel = ColumnOf(kFactoryColumns, CodeSetField::Model);

class FactoryTabModel : public BrandTabModel {
    Q_OBJECT
  public:
    explicit FactoryTabModel(const ChooserOptions& options) : BrandTabModel(options) {}

    void attach(const FactorySources& sources) {
        src_ = sources;
        pool_.clear();
    }
    // The code-search panel is open: shared codes stay out of the lists.
    bool hideShared = false;

    // Device list rebuilt (allText is item 0), brands from the brand filter, the first selected.
    void reload(const std::string& allText);
    // With a model filter the brands follow the ticks too.
    void clickDevice(std::int32_t item, bool on) override;

    // The factory models a docked code search narrows, under the tab's filters: one candidate per
    // code number (the first model that passes), index = device type, id = code number.
    SearchCandidates candidates() const;
    // "<n> codes" in the current language: the shared codes and the factory code count.
    std::string countText(const core::CoreState& core) const;

    void fillBrands() override;
    void fillBrandsByModel() override;

  private:
    void fillRows(CodeSetRows& rows) const override;
    bool factoryModelMatches(std::size_t m) const;
    bool shareModelMatches(std::size_t i) const;
    std::vector<bool> devicePassByIndex() const;
    // Every brand the unfiltered list holds, worked out once per reload: a keystroke in the brand
    // filter then only tests names, in an order sorted beforehand.
    void buildPool();
    struct PoolBrand {
        BrandItem item;
        std::string upper; // upper-cased name the filter tests
        bool shared = false;
        std::vector<std::uint32_t>
            shadow; // earlier pool brands of the same name: one listed hides a shared one
    };
    std::vector<PoolBrand> pool_;
    std::vector<std::uint32_t> poolOrder_; // pool indexes in list order
    bool poolHideShared_ = false;

    FactorySources src_;
    BrandAliases aliases_;
};

} // namespace ir::library
