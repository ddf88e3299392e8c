#pragma once
// The key selector: picks one key from a key list (the keys of a code), or in copy mode from one
// of the project's slots chosen in a drop-down list. It changes nothing; the caller reads the
// choice after OK.

#include "core/CodeKey.h"
#include "core/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::main {

struct KeySelectorRow {
    std::string number;     // column 1
    std::string name;       // column 2
    std::int32_t index = 0; // hidden column 3: index in the key list, or the key index in the slot
};

class KeySelectorModel {
  public:
    // Key-list mode over keys, labelled with a brand and model text.
    void setKeys(core::CodeKeys keys, std::string label);
    // Copy mode over the project's slots; slot 0 is chosen.
    void setCopyMode(const core::Project& project);

    bool copyMode() const { return copyMode_; }
    // Copy mode: one item per slot; an odd slot reads "<name of slot - 1> <name of slot>".
    const std::vector<std::string>& slotItems() const { return slotItems_; }
    std::int32_t chosenSlot() const { return chosenSlot_; }
    // Copy mode: lists the keys of slot s that hold a code.
    void chooseSlot(std::int32_t s);

    const std::vector<KeySelectorRow>& rows() const { return rows_; }
    const std::string& label() const { return label_; }
    // OK needs a current row.
    bool canAccept(std::int32_t currentRow) const;
    // The index the caller reads back for the current row.
    std::optional<std::int32_t> chosenIndex(std::int32_t currentRow) const;

  private:
    const core::Project* project_ = nullptr;
    core::CodeKeys keys_;
    std::vector<KeySelectorRow> rows_;
    std::vector<std::string> slotItems_;
    std::string label_;
    std::int32_t chosenSlot_ = -1;
    bool copyMode_ = false;
};

} // namespace ir::main
