#pragma once
// A code-set grid of the code chooser as an item model over a tab model's rows: the view asks only
// for the cells it paints, and a row of the view is the same row of the tab model, so what a row
// holds is read from the tab model, never from what the grid shows.

#include "library/models/ChooserRows.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace ir::library {

class CodeSetTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The column titles until the language file gives its own.
    explicit CodeSetTableModel(QStringList headings, QObject* parent = nullptr);

    // The rows to show from now on; rows must stay alive until the next call. Call it after every
    // change of the tab model's rows.
    void show(const GridRows& rows);
    // The text of a cell; empty outside the rows the view was told.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

  private:
    QStringList headings_;
    const GridRows* rows_ = nullptr;
    int count_ = 0;
};

} // namespace ir::library
