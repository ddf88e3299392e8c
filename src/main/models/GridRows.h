#pragma once
// Which model key each row of a key grid shows. Row r (1-based; row 0 is the header) shows the
// model key RowKeys[r - 1]. The upper grid shows a tab's code slot, the lower grid its learning
// slot; models with learnable keys split their keys between the two.

#include "core/Project.h"

#include <cstdint>
#include <vector>

namespace ir::main {

enum class GridPlace : std::uint8_t { Upper, Lower };

// The model-key index of every row, in row order.
std::vector<std::int32_t> gridRowKeys(const core::Project& project, std::int32_t slot, GridPlace place);

// The grid's row count with its header row: rows 1 .. count - 1 can be selected.
inline std::int32_t gridRowCount(const std::vector<std::int32_t>& rowKeys) {
    return static_cast<std::int32_t>(rowKeys.size()) + 1;
}

} // namespace ir::main
