#pragma once
// A key grid's rows on screen (MyGrid over the grid's KeyGridModel): the cells and their buttons,
// the columns fitted to their texts, the cells' menu (PopupMenu2) with copy, cut, paste and select
// all, and a refused edit shown and left open for correction. The model does the editing.

#include "main/models/KeyGridModel.h"

#include <QObject>
#include <functional>

class QMenu;
class QModelIndex;
class QTableView;
class QWidget;

namespace ir::main::forms {

class KeyGridDelegate;

class KeyGridTable : public QObject {
    Q_OBJECT
  public:
    // tell: why the model refused a typed cell, through the grid's prompts.
    using Tell = std::function<void(const GridMessage& refusal)>;

    KeyGridTable(KeyGridModel& model, QWidget& grid, Tell tell);

    QTableView* view() const { return view_; }
    KeyGridDelegate* delegate() const { return delegate_; }

    // 0-based row of the rows (-1 none).
    int currentRow() const;
    void setCurrentRow(int row);
    // The current row moved up or down, or deleted, as the model allows.
    void moveRow(int delta);
    void deleteRow();

    // The design widths, widened for the header texts of the language shown.
    void fitColumns();
    // The parameter columns the rows need shown, the others hidden.
    void updateParamColumns();
    // A cell's editor is open.
    bool editorOpen() const;

  signals:
    // Cells changed from the clipboard (cut or paste): the grid writes the rows back.
    void cellsPasted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenu();
    void stretchSource();
    GridSelection selection() const;
    void copySelection();
    void cutSelection();
    void paste();
    void selectAll();
    void editRefused(const QModelIndex& index, const QString& typed);

    KeyGridModel& model_;
    Tell tell_;
    QTableView* view_ = nullptr;
    KeyGridDelegate* delegate_ = nullptr;
    QMenu* menu_ = nullptr;
    int sourceWidth_ = 0;      // the source column's fitted width
    int descriptionWidth_ = 0; // the description column's fitted width, before its texts
};

} // namespace ir::main::forms
