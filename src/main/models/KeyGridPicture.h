#pragma once
// Where a key grid meets the remote picture: the ticks on the keys that hold a code in the grid's
// slot, and the picture key a grid row selects.

#include "core/Project.h"
#include "main/models/GridRows.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ir::main {

struct KeyTick {
    std::int32_t keyIdx = 0; // the picture's key number
    std::int32_t kind = 0;   // 0 upper grid, 2 lower grid
    bool shiftLayer = false;
    bool assigned = false;
    bool operator==(const KeyTick&) const = default;
};

inline std::int32_t tickKind(GridPlace place) {
    return place == GridPlace::Upper ? 0 : 2;
}

// Every tick of the grid's kind, in the order they are set (the kind's ticks cleared first).
std::vector<KeyTick> gridKeyTicks(const core::Project& project, std::int32_t slot, GridPlace place);

struct PictureSelection {
    std::int32_t kind = 0;
    std::int32_t keyIdx = 0;
    std::optional<bool> shiftLayer; // set the layer first when present
    bool operator==(const PictureSelection&) const = default;
};
// The picture key of model key k shown in a row.
PictureSelection selectionForRow(const core::Project& project, GridPlace place, std::int32_t k);

} // namespace ir::main
