/*
 * Builds the factory tab's device list, brand list and grid rows from the attached sources,
 * merging factory brands with shared-code brands. reload rebuilds the devices, then the brands.
 * fillBrands filters a cached, presorted pool of brands. With a model filter, fillBrandsByModel
 * walks the models instead. fillRows lists the selected brand's factory models, then its shared
 * entries. A null source reads as an empty list, and candidates gives the code search one entry
 * per code number.
 */
#include "library/models/FactoryTabModel.h"

#include "core/CodeNumberForm.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "library/models/ChooserText.h"
#include "web/ShareLists.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ir::library {

namespace {
// The bound passed to aliases_.groupOf when listing brands by model; candidates passes the whole
// brand count instead.
constexpr std::size_t kFactoryAliasMax = 64;
// Used whenever a source pointer is null, so the code below reads one reference either way.
const web::SharedCodeItems kNoShares;
const std::vector<std::string> kNoKeys;
const web::DownloadCounts kNoCounts;
const core::FactoryIndex kNoDb;
} // namespace

void FactoryTabModel::reload(const std::string& allText) {
    // Clearing the pool makes fillBrands rebuild it against sources that may have changed.
    pool_.clear();
    const core::FactoryIndex& db = src_.db ? *src_.db : kNoDb;
    const web::SharedCodeItems& share = src_.share ? *src_.share : kNoShares;
    aliases_.build(db);
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const core::FactoryDevice& d : db.Devices) {
        // Factory names are only trimmed, while shared ones are also upper-cased. seen compares
        // them exactly, so a factory "Tv" and a shared "TV" both appear.
        names.push_back(TrimAscii(d.Name));
        seen.insert(names.back());
    }
    if (!hideShared)
        for (const web::SharedCodeItem& e : share) {
            std::string dev = AsciiUpper(TrimAscii(e.dev));
            // The first shared entry of each new device type adds it, after all factory types, in
            // order of first appearance.
            if (seen.insert(dev).second) names.push_back(std::move(dev));
        }
    devices_.rebuild(allText, std::move(names));
    fillBrands();
    selectFirst();
}

void FactoryTabModel::clickDevice(std::int32_t item, bool on) {
    devices_.setTicked(item, on);
    // With a model filter, the brand list itself depends on the device ticks, so it is rebuilt;
    // otherwise only the grid is refilled.
    if (!modelFilter_.empty()) {
        fillBrandsByModel();
        selectFirst();
    } else {
        fillGrid();
    }
}

std::string FactoryTabModel::countText(const core::CoreState& core) const {
    const std::size_t shared = src_.share ? src_.share->size() : 0;
    // For example, 120 shared codes and a codeCount of 3000 give the argument "3120".
    return core::GetLangMessage(core, core::msg::kCodeCount,
                                {std::to_string(static_cast<std::int64_t>(shared) + src_.codeCount)});
}

bool FactoryTabModel::factoryModelMatches(std::size_t m) const {
    // An empty filter matches nothing here, so callers that mean "no filter" test emptiness first,
    // as fillRows and candidates do.
    if (modelFilter_.empty()) return false;
    const core::FactoryIndex& db = *src_.db;
    if (Contains(db.Models[m].Name, modelFilter_)) return true;
    // The model name is tried first; the search key only where one exists for model m.
    return m < db.SearchKeys.size() && Contains(db.SearchKeys[m], modelFilter_);
}

bool FactoryTabModel::shareModelMatches(std::size_t i) const {
    if (modelFilter_.empty()) return false;
    // The shared model name is upper-cased before Contains; then the shared search key of entry i
    // is tried, if there is one.
    if (Contains(AsciiUpper((*src_.share)[i].xh), modelFilter_)) return true;
    const std::vector<std::string>& keys = src_.shareKeys ? *src_.shareKeys : kNoKeys;
    return i < keys.size() && Contains(keys[i], modelFilter_);
}

std::vector<bool> FactoryTabModel::devicePassByIndex() const {
    const core::FactoryIndex& db = src_.db ? *src_.db : kNoDb;
    // One flag per factory device type, indexed like DeviceIndex, so the per-model loops read a
    // bool instead of comparing names.
    std::vector<bool> pass(db.Devices.size());
    for (std::size_t d = 0; d < pass.size(); ++d)
        pass[d] = devices_.passesName(db.Devices[d].Name);
    return pass;
}

void FactoryTabModel::buildPool() {
    const core::FactoryIndex& db = src_.db ? *src_.db : kNoDb;
    const web::SharedCodeItems& share = src_.share ? *src_.share : kNoShares;
    pool_.clear();
    // Recorded so that fillBrands rebuilds the pool when hideShared is toggled.
    poolHideShared_ = hideShared;
    // Only a shared brand can be hidden by one of the same name: only their names are looked up.
    std::unordered_map<std::string, std::vector<std::uint32_t>> byName;
    if (!hideShared)
        for (const web::SharedCodeItem& e : share)
            byName.try_emplace(AsciiUpper(e.pp));
    pool_.reserve(db.Brands.size() + (hideShared ? 0 : share.size()));
    for (std::size_t b = 0; b < db.Brands.size(); ++b) {
        PoolBrand p{{TrimAscii(db.Brands[b].Name), static_cast<std::int64_t>(b)},
                    AsciiUpper(db.Brands[b].Name),
                    false,
                    {}};
        // A factory brand whose upper-cased name equals a shared brand's name is recorded, so that
        // it can hide that shared brand.
        if (const auto same = byName.find(p.item.name); same != byName.end())
            same->second.push_back(static_cast<std::uint32_t>(pool_.size()));
        pool_.push_back(std::move(p));
    }
    if (!hideShared) {
        std::string previous;
        for (std::size_t i = 0; i < share.size(); ++i) {
            std::string upper = AsciiUpper(share[i].pp);
            // Adjacent shared entries of one brand collapse into a single pool brand keyed by the
            // first one's index. For example, pp values "Sony", "SONY", "LG" give SONY at i=0 and
            // LG at i=2.
            if (i > 0 && upper == previous) continue;
            previous = upper;
            // The new brand's shadow copies the indexes listed so far under this name: factory
            // brands and earlier non-adjacent shared runs. Only then is its own index added.
            std::vector<std::uint32_t>& same = byName[upper];
            // kSharedBrandBase + i marks a shared brand id, which fillRows tells apart from
            // factory brand indexes.
            PoolBrand p{{upper, kSharedBrandBase + static_cast<std::int64_t>(i)}, upper, true, same};
            same.push_back(static_cast<std::uint32_t>(pool_.size()));
            pool_.push_back(std::move(p));
        }
    }
    poolOrder_.resize(pool_.size());
    for (std::size_t k = 0; k < pool_.size(); ++k)
        poolOrder_[k] = static_cast<std::uint32_t>(k);
    // The stable sort keeps factory brands ahead of shared brands with an equal name, because they
    // were pushed first.
    std::stable_sort(poolOrder_.begin(), poolOrder_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return LessNoCase(pool_[a].item.name, pool_[b].item.name);
    });
}

void FactoryTabModel::fillBrands() {
    // The pool is rebuilt only when it is empty or hideShared has changed; attach and reload empty
    // it.
    if (pool_.empty() || poolHideShared_ != hideShared) buildPool();
    std::vector<bool> listed(pool_.size());
    for (std::size_t k = 0; k < pool_.size(); ++k) {
        const PoolBrand& p = pool_[k];
        const bool passes =
            brandFilter_.empty() || (options_.brandLeft ? std::string_view(p.upper).starts_with(brandFilter_)
                                                        : Contains(p.upper, brandFilter_));
        if (!passes) continue;
        bool hidden = false;
        // Shadow holds only earlier indexes, and listed fills in pool order, so a shared brand is
        // hidden exactly when an earlier brand of its name was listed.
        for (const std::uint32_t s : p.shadow)
            hidden = hidden || listed[s];
        listed[k] = !hidden;
    }
    brands_.clear();
    // Output follows the presorted order, so a keystroke costs one pass and no sort.
    for (const std::uint32_t k : poolOrder_)
        if (listed[k]) brands_.push_back(pool_[k].item);
}

void FactoryTabModel::fillBrandsByModel() {
    const core::FactoryIndex& db = src_.db ? *src_.db : kNoDb;
    const web::SharedCodeItems& share = src_.share ? *src_.share : kNoShares;
    brands_.clear();
    std::unordered_set<std::string> listed;
    const std::vector<bool> devicePass = devicePassByIndex();
    // An active code-number filter replaces the model-name test.
    const bool byCodes = filter.active();
    std::int32_t lastGroupBrand = -1;
    for (std::size_t m = 0; m < db.Models.size(); ++m) {
        const core::FactoryModel& model = db.Models[m];
        if (byCodes ? !filter.admits(model.CodeNumber) : !factoryModelMatches(m)) continue;
        // Consecutive models of the brand just handled are skipped, since its alias group is
        // already listed. lastGroupBrand is set only after a model passes the device and
        // brand-index checks.
        if (model.BrandIndex == lastGroupBrand) continue;
        // A device index beyond the factory types is judged as passesName of an empty name.
        if (model.DeviceIndex < devicePass.size() ? !devicePass[model.DeviceIndex] : !devices_.passesName(""))
            continue;
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= db.Brands.size()) continue;
        lastGroupBrand = model.BrandIndex;
        // Each passing model lists every brand of its alias group, not only its own. Each name
        // appears once, and only if it passes the brand filter.
        for (const std::int32_t b : aliases_.groupOf(model.BrandIndex, kFactoryAliasMax)) {
            std::string name = TrimAscii(db.Brands[static_cast<std::size_t>(b)].Name);
            if (listed.count(name) != 0) continue;
            if (!BrandPasses(brandFilter_, name, options_.brandLeft)) continue;
            listed.insert(name);
            brands_.push_back({std::move(name), b});
        }
    }
    if (!hideShared) {
        std::string previous;
        bool any = false;
        for (std::size_t i = 0; i < share.size(); ++i) {
            if (!shareModelMatches(i)) continue;
            std::string upper = AsciiUpper(share[i].pp);
            // The same adjacent collapse as in buildPool, but counted only among matching entries:
            // the first match may lie past index 0, hence any instead of i > 0.
            if (any && upper == previous) continue;
            any = true;
            previous = upper;
            if (!BrandPasses(brandFilter_, upper, options_.brandLeft)) continue;
            // A shared brand is skipped only when that exact string is already listed; factory
            // names are trimmed but not upper-cased.
            if (listed.insert(upper).second)
                brands_.push_back({upper, kSharedBrandBase + static_cast<std::int64_t>(i)});
        }
    }
    SortBrandItems(brands_);
}

void FactoryTabModel::fillRows(CodeSetRows& rows) const {
    // No selection, or one past the list, yields no rows.
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= brands_.size()) return;
    const core::FactoryIndex& db = src_.db ? *src_.db : kNoDb;
    const web::SharedCodeItems& share = src_.share ? *src_.share : kNoShares;
    const web::DownloadCounts& counts = src_.sysDown ? *src_.sysDown : kNoCounts;
    const BrandItem& brand = brands_[static_cast<std::size_t>(selected_)];
    const std::vector<bool> devicePass = devicePassByIndex();
    // Factory brands have ids in [0, kSharedBrandBase); a shared brand only adds the shared rows
    // below.
    if (brand.object >= 0 && brand.object < kSharedBrandBase) {
        const auto [first, end] = modelsOfBrand(db, brand.object);
        // The brand's counts are looked up once, then matched per model by name and device.
        const web::BrandDownloadCounts brandCounts = web::SysDownCountsOfBrand(counts, brand.name);
        for (std::int32_t m = first; m < end; ++m) {
            const core::FactoryModel& model = db.Models[static_cast<std::size_t>(m)];
            if (model.DeviceIndex < devicePass.size() ? !devicePass[model.DeviceIndex]
                                                      : !devices_.passesName(""))
                continue;
            // Here both the code filter and the model filter apply, unlike fillBrandsByModel,
            // which uses one or the other.
            if (filter.active() && !filter.admits(model.CodeNumber)) continue;
            if (!modelFilter_.empty() && !factoryModelMatches(static_cast<std::size_t>(m))) continue;
            CodeSetRow row;
            row.kind = CodeSetRow::Kind::FactoryModel;
            row.index = m;
            row.code = model.CodeNumber;
            row.deviceIndex = model.DeviceIndex;
            // An out-of-range device index leaves the device column empty.
            if (model.DeviceIndex < db.Devices.size())
                row.device = TrimAscii(db.Devices[model.DeviceIndex].Name);
            row.model = model.Name;
            row.downloads = web::SysDownCountOf(brandCounts, model.Name, row.device);
            rows.push_back(std::move(row));
        }
    }
    if (hideShared) return;
    bool shared = false;
    for (std::size_t i = 0; i < share.size(); ++i) {
        const web::SharedCodeItem& e = share[i];
        // Shared entries are matched by brand name, ignoring case, so a factory brand also shows
        // codes uploaded under its name.
        if (!EqualNoCase(e.pp, brand.name)) continue;
        if (!devices_.passesName(e.dev)) continue;
        if (!modelFilter_.empty() && !shareModelMatches(i)) continue;
        CodeSetRow row = sharedEntryRow(CodeSetRow::Kind::OwnerEntry, i, e);
        // The provider is set here because sharedEntryRow leaves it out.
        row.provider = e.n;
        rows.push_back(std::move(row));
        shared = true;
    }
    // Without shared rows, the factory rows keep modelsOfBrand order and no sort runs.
    if (!shared) return;
    // Rows of the same model keep their order: factory rows first, then shared ones as listed.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CodeSetRow& a, const CodeSetRow& b) { return LessNoCase(a.model, b.model); });
}

SearchCandidates FactoryTabModel::candidates() const {
    SearchCandidates out;
    if (src_.db == nullptr) return out;
    const core::FactoryIndex& db = *src_.db;
    std::unordered_set<std::int32_t> listed;
    for (std::size_t m = 0; m < db.Models.size(); ++m) {
        const core::FactoryModel& model = db.Models[m];
        // Only the first model that passes is listed for each code number; later models with that
        // code are skipped.
        if (listed.count(model.CodeNumber) != 0) continue;
        if (filter.active()) {
            if (!filter.admits(model.CodeNumber)) continue;
        } else if (!modelFilter_.empty() && !factoryModelMatches(m)) {
            continue;
        }
        // passesIndex maps device index d to check item d+1, matching reload, which puts factory
        // types first.
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= db.Brands.size()) continue;
        bool brandPasses = brandFilter_.empty();
        // With a brand filter, the model passes when any brand of its alias group passes; with an
        // empty filter, the group is not looked up.
        for (const std::int32_t b :
             brandPasses ? std::vector<std::int32_t>{} : aliases_.groupOf(model.BrandIndex, db.Brands.size()))
            brandPasses =
                brandPasses ||
                BrandPasses(brandFilter_, db.Brands[static_cast<std::size_t>(b)].Name, options_.brandLeft);
        if (!brandPasses) continue;
        listed.insert(model.CodeNumber);
        out.push_back({static_cast<std::int32_t>(model.DeviceIndex), model.CodeNumber, 1});
    }
    return out;
}

} // namespace ir::library
