/*
 * Protocol selector model: the constructor collects the listable library entries once, with
 * upper-cased description and protocol id and a trimmed entry name. setFilter rebuilds the visible
 * rows from these by substring match. The current row indexes rows_, and choose copies its library
 * index into selected_, which stays when the filter later changes. The library is held by
 * reference and read again on every filter.
 */
#include "library/models/ProtocolSelectorModel.h"

#include "base/TextCodec.h"
#include "base/TextTrim.h"

#include <algorithm>

namespace ir::library {

ProtocolSelectorModel::ProtocolSelectorModel(const engine::ProtocolList& library) : library_(library) {
    // Protocols made at run time from learned waves, and entries not marked for listing, are not offered.
    for (std::size_t i = 0; i < library.size(); ++i) {
        const engine::LibraryEntry& e = library[i];
        // Entries from category kCategoryRunTime upward, and those whose showFlag is not exactly
        // "1", are skipped.
        if (e.category >= engine::kCategoryRunTime || e.showFlag != "1") continue;
        const engine::ProtocolRecord& p = e.format->root().protocol();
        candidates_.push_back({static_cast<std::int32_t>(i), base::toUpperAscii(p.description),
                               base::toUpperAscii(p.protocolId),
                               base::toUpperAscii(base::Trim(e.chipName, base::kSpaceTabLineEnds))});
    }
    // An empty filter lists every candidate and makes the first row current.
    setFilter({});
}

void ProtocolSelectorModel::setFilter(std::string_view text) {
    // Trimmed and upper-cased like the stored fields, so " ab " matches an id holding "AB".
    const std::string filter = base::toUpperAscii(base::Trim(text, base::kSpaceTabLineEnds));
    rows_.clear();
    for (const Candidate& c : candidates_) {
        // An empty filter passes every candidate; otherwise any one of the three fields holding
        // the text is enough.
        if (!filter.empty() && c.description.find(filter) == std::string::npos &&
            c.protocolId.find(filter) == std::string::npos && c.entryName.find(filter) == std::string::npos)
            continue;
        const engine::LibraryEntry& e = library_[static_cast<std::size_t>(c.index)];
        const engine::ProtocolRecord& p = e.format->root().protocol();
        ProtocolSelectorRow& row = rows_.emplace_back();
        row.libraryIndex = c.index;
        row.protocolId = p.protocolId;
        row.description = p.description;
        // User entries show the format's chip name, others their trimmed entry name.
        row.chipName = e.category == engine::kCategoryUser
                           ? p.chipName
                           : std::string(base::Trim(e.chipName, base::kSpaceTabLineEnds));
    }
    // Any earlier current row is dropped: the first row becomes current, or -1 on an empty list.
    current_ = rows_.empty() ? -1 : 0;
}

void ProtocolSelectorModel::setCurrentRow(std::int32_t row) {
    // Out-of-range rows, negative ones included, clear the current row to -1.
    current_ = row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? row : -1;
}

bool ProtocolSelectorModel::setCurrentProtocol(std::int32_t libraryIndex) {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].libraryIndex != libraryIndex) continue;
        current_ = static_cast<std::int32_t>(r);
        return true;
    }
    return false;
}

std::optional<std::int32_t> ProtocolSelectorModel::currentProtocol() const {
    if (current_ < 0) return std::nullopt;
    return rows_[static_cast<std::size_t>(current_)].libraryIndex;
}

std::optional<std::int32_t> ProtocolSelectorModel::choose() {
    const std::optional<std::int32_t> chosen = currentProtocol();
    // selected_ changes only when there is a current row.
    if (chosen) selected_ = *chosen;
    return chosen;
}

} // namespace ir::library
