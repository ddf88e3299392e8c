#pragma once
// What the three code searches share: the candidates the code chooser hands over, the picture of
// the 20 search keys, one filter pass over the candidates and the result list that goes back to
// the chooser.

#include "core/UserDatabaseFile.h"
#include "library/models/CandidateSource.h"
#include "library/models/KeyPictureModel.h"
#include "library/models/SearchCandidate.h"
#include "library/models/SearchData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::library {

// One line of the result list: its text and the candidate it stands for.
struct ResultLine {
    std::string text;
    std::int32_t candidate = 0;
    bool operator==(const ResultLine&) const = default;
};

class CodeSearchModel {
  public:
    static constexpr std::int32_t kPictureWidth = 266;

    explicit CodeSearchModel(SearchData data);
    virtual ~CodeSearchModel() = default;
    CodeSearchModel(const CodeSearchModel&) = delete;
    CodeSearchModel& operator=(const CodeSearchModel&) = delete;

    // The 20 default keys on a picture of that width (the background's, or the default).
    void buildKeys(std::int32_t pictureWidth = kPictureWidth);
    KeyPictureModel& picture() { return picture_; }
    const KeyPictureModel& picture() const { return picture_; }

    // New candidates from the chooser; the code sets loaded for earlier ones are dropped.
    void setCandidates(SearchSource source, SearchCandidates candidates);
    SearchSource source() const { return source_; }
    const SearchCandidates& candidates() const { return candidates_; }

    // One filter pass (confirmed-key list or marked keys) and the result list refilled, its
    // first line selected.
    void filter(bool useCheckedList);
    const std::vector<ResultLine>& results() const { return results_; }
    std::int32_t selectedLine() const { return selectedLine_; }
    void setSelectedLine(std::int32_t line);
    std::string countText() const { return std::to_string(results_.size()); }
    // The candidate of the selected line; -1 when no line is selected.
    std::int32_t selectedCandidate() const;
    // "Apply scope": the candidates of the result lines, in line order.
    std::vector<std::int32_t> scope() const;
    bool canApplyScope() const { return !results_.empty(); }
    // How a candidate is shown: the factory code number form, or "M" and the record number.
    std::string candidateText(const SearchCandidate& candidate) const;

    // The user database's records, loaded on first use after new candidates.
    const core::UserCodeSets& userRecords();
    void dropUserRecords() { records_.reset(); }
    // The selected candidate's codes on the keys, marks following the confirmed keys; the
    // candidate's text, "null" for a line whose candidate is out of range, empty for no line.
    std::string loadSelectedCandidate();

  protected:
    SearchData data_;
    std::optional<core::UserCodeSets> records_;
    KeyPictureModel picture_;
    SearchSource source_ = SearchSource::Factory;
    SearchCandidates candidates_;
    std::optional<CandidateSource> loaded_;
    std::vector<ResultLine> results_;
    std::int32_t selectedLine_ = -1;
    // Codes read from a capture are compared by the first frame each key sends.
    bool compareFirstFrames_ = false;
};

} // namespace ir::library
