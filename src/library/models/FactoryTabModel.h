#pragma once
// The "Factory Database" tab: the factory brands and models of remote.db together with the
// codes uploaded under the installation's customer number (shown as shared rows), narrowed by
// device type, brand filter and model filter.

#include "core/CoreState.h"
#include "core/RemoteDbFile.h"
#include "library/models/BrandAliases.h"
#include "library/models/ChooserRows.h"
#include "library/models/DeviceCheckList.h"
#include "library/models/SearchCandidate.h"
#include "web/WebRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

struct FactorySources {
    const core::FactoryIndex* Db = nullptr; // with its search keys built
    const web::SharedCodeItems* Share = nullptr;
    const std::vector<std::string>* ShareKeys = nullptr;
    const web::DownloadCounts* SysDown = nullptr;
    std::int32_t CodeCount = 0;
};

// Grid columns.
enum FactoryColumn {
    kFactoryId = 0,
    kFactoryDevice,
    kFactoryModel,
    kFactoryCodeNo,
    kFactoryProvider,
    kFactoryDownloads,
    kFactoryShared,
    kFactoryColumns
};

class FactoryTabModel {
  public:
    explicit FactoryTabModel(const ChooserOptions& options) : options_(options) {}

    void attach(const FactorySources& sources) {
        src_ = sources;
        pool_.clear();
    }
    // The code-search panel is open: shared codes stay out of the lists.
    bool HideShared = false;
    ResultFilter Filter;

    // Device list rebuilt (allText is item 0), brands from the brand filter, the first selected.
    void reload(const std::string& allText);
    // A change of the brand filter: result filter off, brands rebuilt, the first one shown.
    void setBrandFilter(std::string_view text);
    void setModelFilter(std::string_view text) { modelFilter_ = NormaliseModel(text); }
    // Search: by model (or result filter) when one is given, else by brand filter alone.
    void search();
    // Result filter off, model filter emptied, brands from the brand filter.
    void reset();
    void selectBrand(std::int32_t row);
    void clickDevice(std::int32_t item, bool on);
    // Ticks the device types whose upper-cased names occur in the upper-cased page name.
    // True when a tick changed (the candidates of a docked search then change too).
    bool tickDevicesOfPage(std::string_view pageName);

    const DeviceCheckList& devices() const { return devices_; }
    void setAllText(std::string text) { devices_.setAllText(std::move(text)); }
    const BrandItems& brands() const { return brands_; }
    std::int32_t selectedBrand() const { return selected_; }
    const GridRows& rows() const { return rows_; }
    const std::string& modelFilter() const { return modelFilter_; }
    // The factory models a docked code search narrows, under the tab's filters: one candidate per
    // code number (the first model that passes), index = device type, id = code number.
    SearchCandidates candidates() const;
    // "<n> codes" in the current language: the shared codes and the factory code count.
    std::string countText(const core::CoreState& core) const;

    void fillBrands();
    void fillBrandsByModel();
    void fillGrid();

  private:
    static std::string NormaliseModel(std::string_view text);
    bool factoryModelMatches(std::size_t m) const;
    bool shareModelMatches(std::size_t i) const;
    std::vector<bool> devicePassByIndex() const;
    void selectFirst();
    // Every brand the unfiltered list holds, worked out once per reload: a keystroke in the brand
    // filter then only tests names, in an order sorted beforehand.
    void buildPool();
    struct PoolBrand {
        BrandItem Item;
        std::string Upper; // upper-cased name the filter tests
        bool Shared = false;
        std::vector<std::uint32_t>
            Shadow; // earlier pool brands of the same name: one listed hides a shared one
    };
    std::vector<PoolBrand> pool_;
    std::vector<std::uint32_t> poolOrder_; // pool indexes in list order
    bool poolHideShared_ = false;

    const ChooserOptions& options_;
    FactorySources src_;
    BrandAliases aliases_;
    DeviceCheckList devices_;
    BrandItems brands_;
    std::int32_t selected_ = -1;
    GridRows rows_;
    std::string brandFilter_;
    std::string modelFilter_;
};

} // namespace ir::library
