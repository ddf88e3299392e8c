#include "library/models/CodeSetTabModel.h"

namespace ir::library {

void CodeSetTabModel::fillGrid() {
    rows_.clear();
    fillRows(rows_);
    emit rowsChanged();
}

} // namespace ir::library
