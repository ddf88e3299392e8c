#pragma once
// A brand list of the code chooser as an item model over the tab model's brands: the view asks
// only for the rows it paints, so tens of thousands of brands change without one item per brand.

#include "library/models/ChooserRows.h"

#include <QAbstractListModel>

namespace ir::library {

class BrandListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit BrandListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The list to show from now on; brands must stay alive until the next call. Call it after
    // every change of the tab model's brands.
    void show(const BrandItems& brands);
    const BrandItem* at(int row) const;
    // The first row of that name, or -1.
    int rowOf(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    const BrandItems* brands_ = nullptr;
    int count_ = 0;
};

} // namespace ir::library
