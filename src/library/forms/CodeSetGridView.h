#pragma once
// A code-set grid of the code chooser: a table view over a CodeSetTableModel, whole rows selected,
// with the few calls of a table widget the chooser and its callers use (rows by number, the
// current row, a cell's text, a double click on a cell).

#include "library/models/CodeSetTabModel.h"
#include "library/models/CodeSetTableModel.h"

#include <QTableView>
#include <span>
#include <vector>

namespace ir::library::forms {

class CodeSetGridView : public QTableView {
    Q_OBJECT
  public:
    // One row or several selected at a time; the columns of the table, the hidden ones hidden.
    CodeSetGridView(std::span<const CodeSetColumn> columns, bool multiSelect, QWidget* parent = nullptr);

    // The tab's rows shown, anew after each of its changes with the first one current (without
    // signals).
    void follow(const CodeSetTabModel& tab) { rows_->follow(tab); }
    int rowCount() const { return rows_->rowCount(); }
    QString text(int row, int column) const { return rows_->text(row, column); }
    int currentRow() const { return currentIndex().row(); }
    void setCurrentCell(int row, int column);
    std::vector<int> selectedRows() const;

  signals:
    void cellDoubleClicked(int row, int column);
    void itemSelectionChanged();

  private:
    CodeSetTableModel* rows_;
};

} // namespace ir::library::forms
