/*
 * Runs one code search over the candidates the chooser hands in. setCandidates replaces them and
 * drops both lazily loaded caches, the user records and the candidate code source. filter compares
 * the picture's keys against each candidate and rebuilds the result lines, and the selected line
 * indexes into those lines to pick the candidate whose codes loadSelectedCandidate puts on the
 * picture. Each cache is loaded on first need and kept until the next setCandidates (or
 * dropUserRecords for the records).
 */
#include "library/models/CodeSearchModel.h"

#include "core/CodeNumberForm.h"
#include "library/models/CandidateCodes.h"
#include "library/models/CandidateFilter.h"

namespace ir::library {

CodeSearchModel::CodeSearchModel(SearchData data) : data_(std::move(data)) {}

void CodeSearchModel::buildKeys(std::int32_t pictureWidth) {
    // The width is set before the keys are added because their positions come from the picture;
    // the height is fitted only after every key is placed.
    picture_.clearKeys();
    picture_.setSize(pictureWidth, picture_.height());
    for (std::size_t i = 0; i < kDefaultSearchKeys.size(); ++i)
        picture_.addKey(picture_.keyPosition(static_cast<std::int32_t>(i)), kDefaultSearchKeys[i].name,
                        kDefaultSearchKeys[i].keyId);
    picture_.setSize(pictureWidth, picture_.fitHeight());
}

void CodeSearchModel::setCandidates(SearchSource source, SearchCandidates candidates) {
    source_ = source;
    candidates_ = std::move(candidates);
    // Both caches belong to the old candidates; they reload on the next filter or userRecords call
    // that needs them.
    loaded_.reset();
    records_.reset();
}

const core::UserCodeSets& CodeSearchModel::userRecords() {
    if (!records_) {
        records_.emplace();
        // A failed load leaves an empty list rather than a partial one, and it is not retried
        // until the cache is dropped.
        if (core::LoadMyDatabase(data_.myDatabaseFile, *records_) != core::MyDatabaseResult::Ok)
            records_->clear();
    }
    return *records_;
}

std::string CodeSearchModel::loadSelectedCandidate() {
    if (selectedLine_ < 0) return {};
    const std::int32_t a = selectedCandidate();
    // A selected line whose candidate lies past the current candidates gives "null" and leaves the
    // picture as it was.
    if (a < 0 || static_cast<std::size_t>(a) >= candidates_.size()) return "null";
    const SearchCandidate& candidate = candidates_[static_cast<std::size_t>(a)];
    if (source_ == SearchSource::Factory)
        loadFactoryCode(picture_, data_.factory, data_.library, candidate.id);
    else
        loadMyCode(picture_, userRecords(), candidate.index, data_.library, data_.keyNames);
    // This runs after the codes are on the keys, so the marks reflect the codes just loaded.
    picture_.updateCheckedFlags();
    return candidateText(candidate);
}

void CodeSearchModel::filter(bool useCheckedList) {
    const std::vector<CheckedKey> compared = comparedKeys(picture_, useCheckedList);
    // Code sets are loaded only when some key is compared; with no compared keys and nothing
    // loaded yet, every candidate passes.
    if (!compared.empty() && !loaded_) {
        loaded_ = source_ == SearchSource::Factory
                      ? CandidateSource::factory(data_.factory, data_.library, data_.keyNames)
                      : CandidateSource::userDatabase(data_.myDatabaseFile, data_.library, data_.keyNames);
    }
    if (loaded_) {
        // The first-frames switch is handed over on every pass, so changing it takes effect
        // without reloading the source.
        loaded_->setCompareFirstFrames(compareFirstFrames_);
        filterCodeGroups(candidates_, compared, *loaded_);
    } else {
        for (SearchCandidate& candidate : candidates_)
            candidate.match = 1;
    }
    results_.clear();
    for (std::size_t i = 0; i < candidates_.size(); ++i)
        if (candidates_[i].match == 1)
            results_.push_back({candidateText(candidates_[i]), static_cast<std::int32_t>(i)});
    // Every pass resets the selection to the first line, or to none when nothing matched.
    selectedLine_ = results_.empty() ? -1 : 0;
}

void CodeSearchModel::setSelectedLine(std::int32_t line) {
    // An out-of-range line clears the selection instead of being clamped, which keeps
    // selectedCandidate's indexing within results_.
    selectedLine_ = line >= 0 && static_cast<std::size_t>(line) < results_.size() ? line : -1;
}

std::int32_t CodeSearchModel::selectedCandidate() const {
    return selectedLine_ < 0 ? -1 : results_[static_cast<std::size_t>(selectedLine_)].candidate;
}

std::vector<std::int32_t> CodeSearchModel::scope() const {
    std::vector<std::int32_t> indexes;
    indexes.reserve(results_.size());
    for (const ResultLine& line : results_)
        indexes.push_back(line.candidate);
    return indexes;
}

std::string CodeSearchModel::candidateText(const SearchCandidate& candidate) const {
    // Factory candidates show a code number built from id and index; user candidates show "M" and
    // the id, so id 12 gives "M12".
    if (source_ == SearchSource::Factory) return core::FormatCodeNumber(candidate.id, candidate.index);
    return "M" + std::to_string(candidate.id);
}

} // namespace ir::library
