#pragma once
// Assigning the keys of a code set to the learnable keys of a learning slot: the caller fills the
// code set's keys and the learnable keys, the user assigns one to each row, and the caller reads
// the assignments after OK. An assignment can be replaced but not removed.

#include <cstdint>
#include <string>
#include <vector>

namespace ir::main {

struct AssignSourceRow {
    std::string learnableKey;        // column 1
    std::string assignedKey;         // column 2
    std::int32_t modelKey = 0;       // hidden column 3
    std::int32_t assignedIndex = -1; // hidden column 4: index in the code set's keys, -1 none
};

class AssignSourceModel {
  public:
    void setSourceKeys(std::vector<std::string> names) { sourceKeys_ = std::move(names); }
    void addRow(std::string learnableKey, std::int32_t modelKey, std::string assignedKey = {},
                std::int32_t assignedIndex = -1);

    const std::vector<std::string>& sourceKeys() const { return sourceKeys_; }
    const std::vector<AssignSourceRow>& rows() const { return rows_; }

    bool canAssign(std::int32_t sourceItem, std::int32_t row) const;
    bool assign(std::int32_t sourceItem, std::int32_t row);
    // OK needs at least one assignment; otherwise the language text that says so.
    bool hasAssignment() const;

  private:
    std::vector<std::string> sourceKeys_;
    std::vector<AssignSourceRow> rows_;
};

} // namespace ir::main
