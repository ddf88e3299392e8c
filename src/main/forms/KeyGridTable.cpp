/*
 * Builds the key grid's table view over KeyGridModel with KeyGridDelegate, and adds clipboard
 * editing, column fitting and the reopening of refused edits. Column widths start from kWidths and
 * are widened to fit the headers and the raw id. The source column then takes whatever width the
 * other visible columns leave, recomputed on each viewport resize and whenever parameter columns
 * are shown or hidden. Copy, cut, paste and select all are actions on the view and in the context
 * menu; cut and paste go through the model and then emit cellsPasted.
 */
#include "main/forms/KeyGridTable.h"

#include "main/forms/KeyGridDelegate.h"
#include "main/models/KeyGridModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace ir::main::forms {

using namespace grid;

namespace {

// Row height in pixels, used as the vertical header's default section size.
constexpr int kRowHeight = 21;

} // namespace

KeyGridTable::KeyGridTable(KeyGridModel& model, QWidget& grid, Tell tell)
    : QObject(&grid), model_(model), tell_(std::move(tell)) {
    view_ = new QTableView(&grid);
    view_->setObjectName(QStringLiteral("MyGrid"));
    view_->setModel(&model_);
    delegate_ = new KeyGridDelegate(view_);
    view_->setItemDelegate(delegate_);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view_->horizontalHeader()->setHighlightSections(false);
    fitColumns();
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport's resizes are watched so the source column can follow the window width.
    view_->viewport()->installEventFilter(this);
    connect(delegate_, &KeyGridDelegate::editRefused, this, &KeyGridTable::editRefused);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // No grid menu opens while a cell editor has focus.
        if (!editorOpen()) menu_->popup(view_->viewport()->mapToGlobal(at));
    });
    buildMenu();
}

void KeyGridTable::buildMenu() {
    menu_ = new QMenu(view_->parentWidget());
    menu_->setObjectName(QStringLiteral("PopupMenu2"));
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      void (KeyGridTable::*slot)()) {
        auto* a = new QAction(QLatin1String(caption), view_->parentWidget());
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        // The shortcut works only while focus is in this grid's widget, so two grids in one window
        // do not both answer it.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        // Added to the view as well as the menu, so the shortcuts work without the menu being
        // open.
        view_->addAction(a);
        menu_->addAction(a);
        return a;
    };
    add("EditCopy1", "Copy", QKeySequence::Copy, &KeyGridTable::copySelection);
    add("EditPaste1", "Paste", QKeySequence::Paste, &KeyGridTable::paste);
    add("EditCut1", "Cut", QKeySequence::Cut, &KeyGridTable::cutSelection);
    menu_->addSeparator();
    add("EditSelectAll1", "Select All", QKeySequence(QStringLiteral("Ctrl+A")), &KeyGridTable::selectAll);
}

int KeyGridTable::currentRow() const {
    const QModelIndex index = view_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void KeyGridTable::setCurrentRow(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    // Keeps the current column but never before kProtocol; with no current index the column is -1,
    // so kProtocol is used.
    const int col = std::max(view_->currentIndex().column(), kProtocol);
    view_->setCurrentIndex(model_.index(row, col));
}

void KeyGridTable::moveRow(int delta) {
    // The model answers with the row's new position, or a negative value when it did not move.
    const int to = model_.moveRow(currentRow(), delta);
    if (to >= 0) setCurrentRow(to);
}

void KeyGridTable::deleteRow() {
    // With no current row, -1 goes to canDelete and the model decides.
    if (model_.canDelete(currentRow())) model_.deleteRow(currentRow());
}

void KeyGridTable::fitColumns() {
    // The design widths suit a smaller font: no header and no protocol id is cut.
    const QFontMetrics metrics(view_->horizontalHeader()->font());
    for (int c = 0; c < kColumns; ++c) {
        int width = kWidths[static_cast<std::size_t>(c)];
        // kFixed keeps its design width; every other column is at least its header text plus 14
        // px.
        if (c != kFixed)
            width = std::max(width, metrics.horizontalAdvance(
                                        model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                                        14);
        // The protocol column also fits kRawId in the cell font.
        if (c == kProtocol)
            width = std::max(width, view_->fontMetrics().horizontalAdvance(QLatin1String(kRawId)) + 14);
        view_->setColumnWidth(c, width);
    }
    // The fitted widths are kept as the minimums that stretchSource never goes below.
    sourceWidth_ = view_->columnWidth(kSource);
    descriptionWidth_ = view_->columnWidth(kDescription);
    stretchSource();
}

void KeyGridTable::stretchSource() {
    // A protocol's description is read whole: its column is as wide as its longest text.
    int description = descriptionWidth_;
    const QFontMetrics cells(view_->font());
    for (int r = 0; r < model_.rowCount(); ++r)
        description = std::max(description,
                               cells.horizontalAdvance(model_.index(r, kDescription).data().toString()) + 14);
    view_->setColumnWidth(kDescription, description);
    // The source names a brand and model: it takes the room a wider window gives, never less
    // than its fitted width.
    int others = 0;
    // Sums every visible column except source, including the description width just set.
    for (int c = 0; c < kColumns; ++c)
        if (c != kSource && !view_->isColumnHidden(c)) others += view_->columnWidth(c);
    // With an 900 px viewport and 700 px of other columns, source becomes 200 px, or its fitted
    // width if that is larger.
    view_->setColumnWidth(kSource, std::max(sourceWidth_, view_->viewport()->width() - others));
}

void KeyGridTable::updateParamColumns() {
    const int needed = model_.paramColumnsNeeded();
    // Parameter n, from 1 to kParamCount, is column kFirstParam + n - 1; the model decides which
    // are shown for the number needed.
    for (int n = 1; n <= kParamCount; ++n)
        view_->setColumnHidden(kFirstParam + n - 1, !model_.paramColumnShown(n, needed));
    stretchSource();
}

bool KeyGridTable::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on, so the viewport handles its own resize as usual.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) stretchSource();
    return QObject::eventFilter(watched, event);
}

void KeyGridTable::editRefused(const QModelIndex& index, const QString& typed) {
    // Without a refusal reason from the model, nothing is shown and the edit is not reopened.
    const auto& refusal = model_.lastRefusal();
    if (!refusal) return;
    tell_(*refusal);
    // The cell stays in editing with what was typed, so the user can correct it.
    QTimer::singleShot(0, this, [this, index, typed] {
        view_->setCurrentIndex(index);
        view_->edit(index);
        if (auto* editor = view_->viewport()->findChild<QLineEdit*>()) editor->setText(typed);
    });
}

bool KeyGridTable::editorOpen() const {
    QWidget* focus = QApplication::focusWidget();
    // An editor is open when focus sits on a widget inside the view, not on the view itself.
    return focus != nullptr && focus != view_ && view_->isAncestorOf(focus);
}

GridSelection KeyGridTable::selection() const {
    const QModelIndexList cells = view_->selectionModel()->selectedIndexes();
    const QModelIndex current = view_->currentIndex();
    // With nothing selected, the current cell is used, or row 0 in the protocol column when there
    // is no current cell.
    if (cells.isEmpty()) {
        const int r = current.isValid() ? current.row() : 0;
        const int c = current.isValid() ? current.column() : kProtocol;
        return {r, c, r, c};
    }
    // The bounding rectangle of all selected cells; under ContiguousSelection that is the
    // selection itself.
    GridSelection s{cells.front().row(), cells.front().column(), cells.front().row(), cells.front().column()};
    for (const QModelIndex& i : cells) {
        s.top = std::min(s.top, i.row());
        s.bottom = std::max(s.bottom, i.row());
        s.left = std::min(s.left, i.column());
        s.right = std::max(s.right, i.column());
    }
    return s;
}

void KeyGridTable::copySelection() {
    QApplication::clipboard()->setText(model_.copyText(selection()));
}

void KeyGridTable::cutSelection() {
    if (editorOpen()) {
        // While a cell editor is open, Cut cuts that editor's text and the grid is left alone.
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) editor->cut();
        return;
    }
    QApplication::clipboard()->setText(model_.cut(selection()));
    // Cutting can change which parameter columns are needed.
    updateParamColumns();
    emit cellsPasted();
}

void KeyGridTable::paste() {
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return;
    model_.paste(QApplication::clipboard()->text(), current.row(), current.column());
    // A paste of more than one cell moves the current cell to the protocol column of the row where
    // the paste started.
    if (!KeyGridModel::isSingleCell(QApplication::clipboard()->text()))
        view_->setCurrentIndex(model_.index(current.row(), kProtocol));
    updateParamColumns();
    emit cellsPasted();
}

void KeyGridTable::selectAll() {
    if (model_.rowCount() == 0) return;
    // Selects from the protocol column to the last column; columns before kProtocol are left out.
    view_->selectionModel()->select(
        QItemSelection(model_.index(0, kProtocol), model_.index(model_.rowCount() - 1, kColumns - 1)),
        QItemSelectionModel::ClearAndSelect);
}

} // namespace ir::main::forms
