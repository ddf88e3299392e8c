#pragma once
// A brand list of the code chooser: a list view over a BrandListModel, with the few calls of a
// list widget the chooser and its callers use (rows by number, the current row, the selection).

#include "library/models/BrandListModel.h"

#include <QListView>
#include <vector>

namespace ir::library::forms {

class BrandListView : public QListView {
    Q_OBJECT
  public:
    explicit BrandListView(QWidget* parent = nullptr);

    // The brands shown anew, row selected current (none for -1), without signals.
    void show(const BrandItems& brands, int selected);
    int count() const { return brands_->rowCount(); }
    QString text(int row) const;
    // The first row of that name, or -1.
    int rowOf(const QString& name) const { return brands_->rowOf(name); }
    int currentRow() const { return currentIndex().row(); }
    // Makes row current and the only selected one; -1 clears both.
    void setCurrentRow(int row);
    std::vector<int> selectedRows() const;

  signals:
    void currentRowChanged(int row);
    void itemSelectionChanged();

  private:
    BrandListModel* brands_;
};

} // namespace ir::library::forms
