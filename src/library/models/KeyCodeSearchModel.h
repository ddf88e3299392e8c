#pragma once
// The key-code search: a reference code from the chooser goes on the keys; the keys the user
// marks are compared, and the candidates keep only the code sets that carry the same code on every
// marked key.

#include "library/models/CodeSearchModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ir::library {

// The code the chooser's list stands on, as plain values.
struct SearchReference {
    SearchSource source = SearchSource::Factory;
    bool brandSelected = false;
    // The grid row's model index (factory) or record index (user database); none without a row.
    std::optional<std::int64_t> row;
};

class KeyCodeSearchModel : public CodeSearchModel {
  public:
    // A user record index the chooser writes for rows that are no record.
    static constexpr std::int64_t kNoRecord = 65535;

    explicit KeyCodeSearchModel(SearchData data);

    void refreshCandidates() { filter(false); }

    // "Assign Code": the reference's codes on the keys and the labels filled; the marks stay.
    // False when the reference names no code (nothing but the check box changes).
    bool assign(const SearchReference& reference);
    const std::string& codeText() const { return code_; }
    const std::string& brandText() const { return brand_; }
    const std::string& modelText() const { return model_; }

    // "Find same key code" on the active key; false when the key has no code (nothing changes).
    bool markActive(bool marked);
    // A double click: the active key's mark turned over; none when it has no code.
    std::optional<bool> toggleActive();
    // A press on key i: whether its box is ticked.
    bool pressKey(std::int32_t i);
    bool canMark() const { return picture_.keyCode(picture_.active()).hasCode(); }

  private:
    std::string code_;
    std::string brand_;
    std::string model_;
};

} // namespace ir::library
