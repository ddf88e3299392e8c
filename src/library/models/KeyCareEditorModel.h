#pragma once
// The similar-key-names table of the loaded model without widgets: one row per shown key that is
// not a macro key, its main name and 31 aliases; writing library names into cells, moving and
// clearing aliases, names taken from a user code set, and saving (the KeyCare file, then every
// name into the key-name library).
//
// A cell is addressed by its row and name index: 0 = the main name, 1 .. 31 = the aliases.

#include "core/KeyCareFile.h"
#include "core/KeyNameLibrary.h"
#include "core/KeyNameStore.h"
#include "core/ModelRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ir::library {

class KeyCareEditorModel {
  public:
    static constexpr int kNames = static_cast<int>(core::kKeyCareNames);

    struct Row {
        int number = 0;       // the key's entry index + 1
        std::size_t item = 0; // index in the alias table
    };
    struct Cell {
        std::size_t row = 0;
        int name = 0;
        bool operator==(const Cell&) const = default;
    };

    // entries: the model's key entries (the alias table has one item per entry, same order).
    KeyCareEditorModel(core::KeyCareEntries items, const std::vector<core::ModelKeyEntry>& entries);

    const std::vector<Row>& rows() const { return rows_; }
    const std::string& name(std::size_t row, int name) const;
    const core::KeyCareEntries& items() const { return items_; }
    bool modified() const { return modified_; }

    void setName(std::size_t row, int name, std::string text);
    // A library name into the cell (the main name too); the cell to go on with: one to the
    // right, or the main name of the next row from the last alias.
    Cell writeName(Cell at, const std::string& text);
    // Aliases only, and only when the neighbouring row exists.
    bool canMove(Cell at, bool up) const;
    // Swaps with the neighbour; the cell the text went to.
    Cell move(Cell at, bool up);
    // Empties the aliases among the cells, of the rows, and of the name columns.
    void clearCells(const std::vector<Cell>& cells);
    void clearRows(const std::vector<std::size_t>& rows);
    void clearColumns(const std::vector<int>& names);
    // Names of a code set's keys (KeyID, name) into an alias column: each goes to the row of the
    // key whose default KeyID it carries; the column is emptied first. False (nothing changed)
    // when no key matched.
    bool applyCodeSetNames(int name, const std::vector<std::pair<std::int32_t, std::string>>& keys);

    // Writes the model's KeyCare file, reloads it into names and adds every name to library.
    // False (still modified) when the file could not be written.
    bool save(core::KeyNameStore& names, core::KeyNameLibrary& library, std::int64_t modelId);

  private:
    std::string& cell(std::size_t row, int name) {
        return items_[rows_[row].item].Names[static_cast<std::size_t>(name)];
    }
    bool valid(Cell at) const { return at.row < rows_.size() && at.name >= 0 && at.name < kNames; }

    core::KeyCareEntries items_;
    std::vector<Row> rows_;
    bool modified_ = false;
};

} // namespace ir::library
