/*
 * Builds the key-assignment dialog: the code's keys in a list on the left, a grid of learnable
 * keys and their assigned keys on the right, and a ">>" button between them. All data lives in
 * model_ and the widgets only mirror it, so every change goes through the model and refresh() then
 * rebuilds both views. The assign button and a double-click both call assignCurrent with the two
 * current rows. A change of selection re-evaluates the button, and OK closes only when the model
 * holds an assignment.
 */
#include "main/forms/AssignSourceDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "main/forms/OkCancelRow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

using core::forms::toQString;

AssignSourceDialog::AssignSourceDialog(const core::CoreState& core, QWidget* parent)
    : QDialog(parent), core_(core) {
    setObjectName(QStringLiteral("frmSelectSource"));
    setWindowTitle(QStringLiteral("Select Keys"));
    keysCaption_ = new QLabel(QStringLiteral("Keys of the code:"), this);
    keysCaption_->setObjectName(QStringLiteral("Label1"));
    sourceKeys_ = new QListWidget(this);
    sourceKeys_->setObjectName(QStringLiteral("ListBox2"));
    assignButton_ = new QPushButton(QStringLiteral(">>"), this);
    assignButton_->setObjectName(QStringLiteral("SpeedButton1"));
    assignButton_->setToolTip(QStringLiteral("Assign the key"));
    // Four columns. The two hidden ones carry each row's modelKey and assignedIndex, filled by
    // refresh, so those numbers stay with their row without being shown.
    assignGrid_ = new QTableWidget(0, 4, this);
    assignGrid_->setObjectName(QStringLiteral("tsGrid1"));
    assignGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("Learning Key"), QStringLiteral("Assigned Key"), QString(), QString()});
    assignGrid_->setColumnHidden(2, true);
    assignGrid_->setColumnHidden(3, true);
    // Whole rows, one at a time and read-only: the grid changes only through the model, and its
    // currentRow() is the row handed to canAssign and assign.
    assignGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    assignGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    assignGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    assignGrid_->verticalHeader()->setVisible(false);
    assignGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // OkCancelRow supplies both buttons and their layout. OK is connected below to tryAccept
    // rather than straight to accept.
    const OkCancelRow okCancel = OkCancelRow::make(this, "Button3", "Button4");
    okButton_ = okCancel.ok;
    cancelButton_ = okCancel.cancel;

    auto* left = new QVBoxLayout;
    left->addWidget(keysCaption_);
    left->addWidget(sourceKeys_, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(assignButton_);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    // Stretch factors 2 and 3 give the key list two fifths of any extra width and the grid three
    // fifths.
    lists->addLayout(left, 2);
    lists->addLayout(middle);
    lists->addWidget(assignGrid_, 3);
    auto* column = new QVBoxLayout(this);
    column->addLayout(lists, 1);
    column->addLayout(okCancel.layout);
    resize(560, 400);

    connect(assignButton_, &QPushButton::clicked, this, &AssignSourceDialog::assignCurrent);
    connect(sourceKeys_, &QListWidget::itemDoubleClicked, this, &AssignSourceDialog::assignCurrent);
    // Either current row changing re-evaluates the assign button. The signals' row arguments are
    // dropped, because updateActions reads both current rows itself.
    connect(sourceKeys_, &QListWidget::currentRowChanged, this, &AssignSourceDialog::updateActions);
    connect(assignGrid_, &QTableWidget::currentCellChanged, this, &AssignSourceDialog::updateActions);
    connect(okButton_, &QPushButton::clicked, this, &AssignSourceDialog::tryAccept);
    // Called last, once every widget of the dialog exists.
    core::forms::translateForm(this, core_);
}

void AssignSourceDialog::refresh() {
    // Both current rows are read before clear() loses them, so an assignment does not cost the
    // user their place in either view.
    const int listRow = sourceKeys_->currentRow();
    const int gridRow = assignGrid_->currentRow();
    sourceKeys_->clear();
    for (const std::string& name : model_.sourceKeys())
        sourceKeys_->addItem(toQString(name));
    const auto& rows = model_.rows();
    // setRowCount trims or grows the grid to the model's row count and setItem replaces every
    // cell, so no row from an earlier fill is left.
    assignGrid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        assignGrid_->setItem(row, 0, new QTableWidgetItem(toQString(rows[r].learnableKey)));
        assignGrid_->setItem(row, 1, new QTableWidgetItem(toQString(rows[r].assignedKey)));
        // A negative assignedIndex means unassigned and is stored as an empty cell.
        assignGrid_->setItem(row, 2, new QTableWidgetItem(QString::number(rows[r].modelKey)));
        assignGrid_->setItem(row, 3,
                             new QTableWidgetItem(rows[r].assignedIndex >= 0
                                                      ? QString::number(rows[r].assignedIndex)
                                                      : QString()));
    }
    // The list row is restored only if it still exists; otherwise no row is current and the model
    // decides what that allows.
    if (listRow >= 0 && listRow < sourceKeys_->count()) sourceKeys_->setCurrentRow(listRow);
    // The old grid row is clamped into range with column 0. With 5 rows, -1 (none) becomes 0 and 7
    // becomes 4.
    if (!rows.empty())
        assignGrid_->setCurrentCell(std::max(0, std::min(gridRow, static_cast<int>(rows.size()) - 1)), 0);
    // Runs last because both current rows were just set again.
    updateActions();
}

void AssignSourceDialog::updateActions() {
    // The model decides from the two current rows; -1 for "none" is passed on unchanged.
    assignButton_->setEnabled(model_.canAssign(sourceKeys_->currentRow(), assignGrid_->currentRow()));
}

void AssignSourceDialog::assignCurrent() {
    // The views are rebuilt only when the model reports that an assignment was made.
    if (model_.assign(sourceKeys_->currentRow(), assignGrid_->currentRow())) refresh();
}

void AssignSourceDialog::tryAccept() {
    // OK closes the dialog only once at least one key is assigned.
    if (model_.hasAssignment()) {
        accept();
        return;
    }
    // The message goes to the prompts when they were set, else to a box over this dialog under its
    // title.
    const std::string text = core::GetLangMessage(core_, core::msg::kNoCodesAssigned);
    if (prompts_ != nullptr)
        prompts_->tell(text, core::forms::toStdString(windowTitle()), core::forms::MessageKind::Information);
    else
        ir::core::forms::informationBox(this, windowTitle(), toQString(text));
}

} // namespace ir::main::forms
