#include "library/models/BrandListModel.h"

namespace ir::library {

void BrandListModel::show(const BrandItems& brands) {
    beginResetModel();
    brands_ = &brands;
    count_ = static_cast<int>(brands.size());
    endResetModel();
}

const BrandItem* BrandListModel::at(int row) const {
    // The count the view was told, not the tab model's present size: a refill between two shows
    // must not make rows appear the view does not know.
    if (brands_ == nullptr || row < 0 || row >= count_ || static_cast<std::size_t>(row) >= brands_->size())
        return nullptr;
    return &(*brands_)[static_cast<std::size_t>(row)];
}

int BrandListModel::rowOf(const QString& name) const {
    const std::string wanted = name.toStdString();
    for (int r = 0; r < count_; ++r)
        if (const BrandItem* b = at(r); b != nullptr && b->name == wanted) return r;
    return -1;
}

int BrandListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant BrandListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const BrandItem* b = at(index.row());
    return b != nullptr ? QVariant(QString::fromStdString(b->name)) : QVariant();
}

} // namespace ir::library
