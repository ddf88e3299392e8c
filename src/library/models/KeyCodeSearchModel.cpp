/*
 * Specialises CodeSearchModel for searching by key code. assign loads a reference code set onto
 * the picture's keys and fills the code, brand and model labels, and marking keys re-runs the
 * candidate filter. The wave animation is switched off from construction.
 */
#include "library/models/KeyCodeSearchModel.h"

#include "core/CodeNumberForm.h"
#include "library/models/CandidateCodes.h"

namespace ir::library {

KeyCodeSearchModel::KeyCodeSearchModel(SearchData data) : CodeSearchModel(std::move(data)) {
    picture_.setShowRushing(false);
}

bool KeyCodeSearchModel::assign(const SearchReference& reference) {
    // A missing, negative or kNoRecord row returns false before any key or label changes; an index
    // past the list end is rejected after the records are dropped.
    if (!reference.brandSelected || !reference.row || *reference.row < 0) return false;
    const std::int64_t r = *reference.row;
    if (reference.source == SearchSource::UserDatabase) {
        if (r == kNoRecord) return false;
        dropUserRecords(); // the user may have edited it since
        const core::UserCodeSets& records = userRecords();
        if (static_cast<std::uint64_t>(r) >= records.size()) return false;
        const core::UserCodeSet& record = records[static_cast<std::size_t>(r)];
        // The code label is "M" plus the record id, cut to six characters: record id "12345678"
        // gives "M12345".
        code_ = ("M" + record.RecordId).substr(0, 6);
        brand_ = record.Brand;
        model_ = record.Model;
        loadMyCode(picture_, records, r, data_.library, data_.keyNames);
    } else {
        const auto& models = data_.factory.RemoteDb.Models;
        if (static_cast<std::uint64_t>(r) >= models.size()) return false;
        const core::FactoryModel& model = models[static_cast<std::size_t>(r)];
        code_ = core::FormatCodeNumber(model.CodeNumber, model.DeviceIndex);
        brand_ = data_.factory.BrandName(model.BrandIndex);
        model_ = model.Name;
        loadFactoryCode(picture_, data_.factory, data_.library, model.CodeNumber);
    }
    refreshCandidates();
    return true;
}

bool KeyCodeSearchModel::markActive(bool marked) {
    if (!picture_.hasActive() || !canMark()) return false;
    picture_.setKeyChecked(picture_.active(), marked);
    refreshCandidates();
    return true;
}

std::optional<bool> KeyCodeSearchModel::toggleActive() {
    if (!picture_.hasActive() || !canMark()) return std::nullopt;
    const bool marked = !picture_.keyChecked(picture_.active());
    // markActive cannot fail here, since the same checks passed above, so the flipped value is the
    // one stored.
    markActive(marked);
    return marked;
}

bool KeyCodeSearchModel::pressKey(std::int32_t i) {
    // An index past the last key clears the active key, and keyChecked then returns false.
    picture_.setActive(i);
    return picture_.keyChecked(i);
}

} // namespace ir::library
