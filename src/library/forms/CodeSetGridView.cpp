/*
 * Builds the code-set grid as a read-only table view over its own CodeSetTableModel, with whole
 * rows selected. It turns the view's double clicks into cellDoubleClicked, and both selection
 * changes and current-index changes into itemSelectionChanged. After each model reset the first
 * row becomes current with the grid's own signals blocked, so listeners do not hear of the refill.
 */
#include "library/forms/CodeSetGridView.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <algorithm>

namespace ir::library::forms {

CodeSetGridView::CodeSetGridView(std::span<const CodeSetColumn> columns, bool multiSelect, QWidget* parent)
    : QTableView(parent), rows_(new CodeSetTableModel(columns, this)) {
    setModel(rows_);
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].hidden) setColumnHidden(static_cast<int>(c), true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(index.row(), index.column()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CodeSetGridView::itemSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CodeSetGridView::itemSelectionChanged);
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] {
        const QSignalBlocker block(this);
        // Only when rows exist: an emptied table is left with no current row.
        if (rows_->rowCount() > 0) setCurrentCell(0, 0);
    });
}

void CodeSetGridView::setCurrentCell(int row, int column) {
    const QModelIndex index = rows_->index(row, column);
    // A row or column out of range, such as -1, gives an invalid index, so the selection is
    // cleared instead of moved.
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> CodeSetGridView::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows in the order they were selected; sorting gives ascending row
    // numbers whatever order the user clicked them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace ir::library::forms
