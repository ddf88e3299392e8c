/*
 * Rebuilds a tab's rows through the subclass's fillRows and then signals followers. It also builds
 * the row fields shared-list entries have in common.
 */
#include "library/models/CodeSetTabModel.h"

namespace ir::library {

void CodeSetTabModel::fillGrid() {
    // Cleared here so that fillRows always starts from an empty vector.
    rows_.clear();
    fillRows(rows_);
    emit rowsChanged();
}

CodeSetRow CodeSetTabModel::sharedEntryRow(CodeSetRow::Kind kind, std::size_t index,
                                           const web::SharedCodeItem& entry) {
    CodeSetRow row;
    row.kind = kind;
    row.index = static_cast<std::int32_t>(index);
    row.code = entry.ID;
    row.downloads = entry.ct;
    row.device = entry.dev;
    row.model = entry.xh;
    return row;
}

} // namespace ir::library
