/*
 * Wraps a BrandListModel in a list view with list-widget calls by row number. The model holds the
 * rows, and the view's selection model holds the current row and the selection. Both are forwarded
 * as the view's own currentRowChanged and itemSelectionChanged signals.
 */
#include "library/forms/BrandListView.h"

#include <QSignalBlocker>
#include <algorithm>

namespace ir::library::forms {

BrandListView::BrandListView(QWidget* parent) : QListView(parent), brands_(new BrandListModel(this)) {
    // Brand lists run to tens of thousands of names: one row height for all keeps refills cheap.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(brands_);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, as after a clear, is reported as row -1.
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BrandListView::itemSelectionChanged);
}

void BrandListView::show(const BrandItems& brands, int selected) {
    // Blocking this view's signals silences the refill and the new current row, including the
    // forwarded selection-model signals.
    const QSignalBlocker block(this);
    brands_->show(brands);
    if (selected >= 0) setCurrentRow(selected);
}

QString BrandListView::text(int row) const {
    const BrandItem* b = brands_->at(row);
    return b != nullptr ? QString::fromStdString(b->name) : QString();
}

void BrandListView::setCurrentRow(int row) {
    const QModelIndex index = brands_->index(row, 0);
    // A row outside the model, such as -1, gives an invalid index and clears both selection and
    // current row.
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> BrandListView::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorted so callers get ascending rows, whatever order the user picked them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace ir::library::forms
