/*
 * Shows the keys of KeySelectorModel in a three-column table and lets the user pick one, either
 * from a code's key list (setKeys) or, in copy mode (setCopyMode), from a slot chosen in the page
 * combo. The model decides which rows may be accepted, and the OK button, a double-click and the
 * current-row change all ask it through canAccept. The page caption and combo are shown only in
 * copy mode. Each change of keys or slot refills the table through fillRows, and the caller reads
 * chosenIndex and chosenSlot after the dialog is accepted.
 */
#include "main/forms/KeySelectorDialog.h"

#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "main/forms/OkCancelRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

using core::forms::toQString;

KeySelectorDialog::KeySelectorDialog(const core::CoreState& core, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKeysSelector"));
    setWindowTitle(QStringLiteral("Key Selector"));
    keysCaption_ = new QLabel(QStringLiteral("Select a key:"), this);
    keysCaption_->setObjectName(QStringLiteral("Label2"));
    remoteLabel_ = new QLabel(this);
    remoteLabel_->setObjectName(QStringLiteral("labRemote"));
    // Three columns: the key number, the key name and a hidden third column that holds each row's
    // index from the model.
    keyGrid_ = new QTableWidget(0, 3, this);
    keyGrid_->setObjectName(QStringLiteral("tsGrid2"));
    keyGrid_->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Key Name"), QString()});
    keyGrid_->setColumnHidden(2, true);
    keyGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    keyGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    keyGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keyGrid_->verticalHeader()->setVisible(false);
    keyGrid_->horizontalHeader()->setStretchLastSection(false);
    keyGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    keyGrid_->setColumnWidth(0, 50);
    pageCaption_ = new QLabel(QStringLiteral("Select page"), this);
    pageCaption_->setObjectName(QStringLiteral("Label1"));
    pageCombo_ = new QComboBox(this);
    pageCombo_->setObjectName(QStringLiteral("ComboBox1"));
    // OkCancelRow builds both buttons and their layout; only the layout is added below, and the OK
    // button is wired further down.
    const OkCancelRow okCancel = OkCancelRow::make(this, "Button3", "Button4");
    okButton_ = okCancel.ok;
    cancelButton_ = okCancel.cancel;

    auto* top = new QHBoxLayout;
    top->addWidget(keysCaption_);
    top->addWidget(remoteLabel_, 1);
    auto* page = new QHBoxLayout;
    page->addWidget(pageCaption_);
    page->addWidget(pageCombo_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(page);
    column->addWidget(keyGrid_, 1);
    column->addLayout(okCancel.layout);
    // Both stay hidden until setCopyMode shows them; setKeys hides them again.
    pageCaption_->setVisible(false);
    pageCombo_->setVisible(false);
    resize(340, 420);

    connect(okButton_, &QPushButton::clicked, this, &KeySelectorDialog::tryAccept);
    // A double-click on a row goes through the same canAccept check as the OK button, so a row the
    // model refuses never closes the dialog.
    connect(keyGrid_, &QTableWidget::cellDoubleClicked, this, &KeySelectorDialog::tryAccept);
    // Only the new current row is taken from the signal's arguments, and OK follows whether the
    // model accepts that row.
    connect(keyGrid_, &QTableWidget::currentCellChanged, this,
            [this](int row) { okButton_->setEnabled(model_.canAccept(row)); });
    connect(pageCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // loading_ is set while setCopyMode clears and refills the combo, so those index changes
        // do not pick a slot or refill the rows in between.
        if (loading_) return;
        model_.chooseSlot(index);
        fillRows();
    });
    core::forms::translateForm(this, core);
}

void KeySelectorDialog::setKeys(core::CodeKeys keys, const std::string& label) {
    model_.setKeys(std::move(keys), label);
    pageCaption_->setVisible(false);
    pageCombo_->setVisible(false);
    fillRows();
}

void KeySelectorDialog::setCopyMode(const core::Project& project) {
    model_.setCopyMode(project);
    // The combo's items are the model's slot names, and the combo starts on the first one; the
    // rows are then filled once, after the guard is off.
    loading_ = true;
    pageCombo_->clear();
    for (const std::string& item : model_.slotItems())
        pageCombo_->addItem(toQString(item));
    pageCombo_->setCurrentIndex(0);
    loading_ = false;
    pageCaption_->setVisible(true);
    pageCombo_->setVisible(true);
    fillRows();
}

void KeySelectorDialog::fillRows() {
    remoteLabel_->setText(toQString(model_.label()));
    const auto& rows = model_.rows();
    // Every cell gets a new item on each fill; setRowCount drops the rows that are no longer
    // needed.
    keyGrid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto* number = new QTableWidgetItem(toQString(rows[r].number));
        number->setTextAlignment(Qt::AlignCenter);
        keyGrid_->setItem(static_cast<int>(r), 0, number);
        keyGrid_->setItem(static_cast<int>(r), 1, new QTableWidgetItem(toQString(rows[r].name)));
        keyGrid_->setItem(static_cast<int>(r), 2, new QTableWidgetItem(QString::number(rows[r].index)));
    }
    // The first row becomes current so that there is a choice at once; with no rows there is no
    // current row, and OK is set from canAccept(-1).
    if (!rows.empty()) keyGrid_->setCurrentCell(0, 1);
    okButton_->setEnabled(model_.canAccept(keyGrid_->currentRow()));
}

void KeySelectorDialog::tryAccept() {
    if (model_.canAccept(keyGrid_->currentRow())) accept();
}

// Maps the current table row to an index through the model; which index that is depends on the
// mode (see the header), and an empty result means no usable choice.
std::optional<std::int32_t> KeySelectorDialog::chosenIndex() const {
    return model_.chosenIndex(keyGrid_->currentRow());
}

} // namespace ir::main::forms
