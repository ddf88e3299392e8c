#pragma once
// A code-set grid of the code chooser as an item model over a tab model's typed rows: the view
// asks only for the cells it paints, each formatted here from its row, and a row of the view is
// the same row of the tab model, so what a row holds is read from the tab model, never from what
// the grid shows.

#include "library/models/ChooserRows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <span>
#include <vector>

namespace ir::library {

class CodeSetTabModel;

class CodeSetTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The grid's columns, each titled by its heading until the language file gives its own.
    explicit CodeSetTableModel(std::span<const CodeSetColumn> columns, QObject* parent = nullptr);

    // The tab's rows shown from now on, again after each of its changes.
    void follow(const CodeSetTabModel& tab);
    // The rows to show from now on; rows must stay alive until the next call.
    void show(const CodeSetRows& rows);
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
    std::vector<CodeSetField> fields_;
    const CodeSetRows* rows_ = nullptr;
    int count_ = 0;
    QMetaObject::Connection following_;
};

} // namespace ir::library
