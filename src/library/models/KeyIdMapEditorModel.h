#pragma once
// What the KeyID map editor shows and decides: the model's pages, the key-name groups as the
// source of KeyIDs, one row per shown key with its KeyID in each of the page's eight maps, and the
// page's active map. It edits a copy; applyTo() hands the edits to the project on OK, so Cancel
// leaves the project as it was.

#include "core/KeyNameStore.h"
#include "core/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

class KeyIdMapEditorModel {
  public:
    static constexpr int kMaps = static_cast<int>(core::kKeyIdMapsPerSlot);

    struct Row {
        int number = 0;                // 1-based
        std::string name;              // the key's name
        std::string defaultKeyId;      // "12[POWER]": the default KeyID and its name in the group
        std::vector<std::string> maps; // kMaps texts; empty = no KeyID in that map
        std::size_t keyIndex = 0;      // index in the model's key table
    };
    struct SourceEntry {
        int keyId = 0;
        std::string text; // "12[POWER]"
    };
    enum class CellResult : std::uint8_t { Stored, NotANumber, OutOfRange };

    KeyIdMapEditorModel(const core::Project& info, const core::KeyNameGroupList& groups);

    std::vector<std::string> pageNames() const;
    std::vector<std::string> groupNames() const;
    int page() const { return page_; }
    int group() const { return group_; }
    void setPage(int page);
    void setGroup(int group);

    const std::vector<Row>& rows() const { return rows_; }
    // 0 .. 7, or core::kNoKeyIdMap.
    std::uint8_t activeMap() const;
    // Ticking a map makes it the page's active map; unticking leaves none.
    void setActiveMap(int map, bool ticked);

    // Text typed into a map cell: empty = no KeyID; a whole number 0 .. 32767 is stored; anything
    // else stores no KeyID and is reported.
    CellResult setCell(std::size_t row, int map, std::string_view text);
    // The source list's KeyID into a cell.
    void assign(std::size_t row, int map, int keyId);

    // The group's KeyIDs that have a name; with onlyLeft and a map, those no key has in that map.
    std::vector<SourceEntry> sourceList(bool onlyLeft, std::optional<int> map) const;

    bool modified() const { return modified_; }
    void applyTo(core::Project& info) const;

  private:
    void rebuildRows();
    std::int16_t& entry(std::size_t row, int map);

    core::Project copy_;
    const core::KeyNameGroupList& groups_;
    std::vector<std::size_t> shown_;
    std::vector<Row> rows_;
    int page_ = 0;
    int group_ = 0;
    bool modified_ = false;
};

} // namespace ir::library
