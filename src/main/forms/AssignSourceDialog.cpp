#include "main/forms/AssignSourceDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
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

using core::forms::ToQString;

AssignSourceDialog::AssignSourceDialog(const core::CoreState& core, QWidget* parent)
    : QDialog(parent), core_(core) {
    setObjectName(QStringLiteral("frmSelectSource"));
    setWindowTitle(QStringLiteral("Select Keys"));
    Label1 = new QLabel(QStringLiteral("Keys of the code:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    SpeedButton1 = new QPushButton(QStringLiteral(">>"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Assign the key"));
    tsGrid1 = new QTableWidget(0, 4, this);
    tsGrid1->setObjectName(QStringLiteral("tsGrid1"));
    tsGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Learning Key"), QStringLiteral("Assigned Key"), QString(), QString()});
    tsGrid1->setColumnHidden(2, true);
    tsGrid1->setColumnHidden(3, true);
    tsGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    tsGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    tsGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tsGrid1->verticalHeader()->setVisible(false);
    tsGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const OkCancelRow okCancel = OkCancelRow::make(this, "Button3", "Button4");
    Button3 = okCancel.ok;
    Button4 = okCancel.cancel;

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(ListBox2, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(SpeedButton1);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 2);
    lists->addLayout(middle);
    lists->addWidget(tsGrid1, 3);
    auto* column = new QVBoxLayout(this);
    column->addLayout(lists, 1);
    column->addLayout(okCancel.layout);
    resize(560, 400);

    connect(SpeedButton1, &QPushButton::clicked, this, &AssignSourceDialog::assignCurrent);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, &AssignSourceDialog::assignCurrent);
    connect(ListBox2, &QListWidget::currentRowChanged, this, &AssignSourceDialog::updateActions);
    connect(tsGrid1, &QTableWidget::currentCellChanged, this, &AssignSourceDialog::updateActions);
    connect(Button3, &QPushButton::clicked, this, &AssignSourceDialog::tryAccept);
    core::forms::translateForm(this, core_);
}

void AssignSourceDialog::refresh() {
    const int listRow = ListBox2->currentRow();
    const int gridRow = tsGrid1->currentRow();
    ListBox2->clear();
    for (const std::string& name : model_.sourceKeys())
        ListBox2->addItem(ToQString(name));
    const auto& rows = model_.rows();
    tsGrid1->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        tsGrid1->setItem(row, 0, new QTableWidgetItem(ToQString(rows[r].learnableKey)));
        tsGrid1->setItem(row, 1, new QTableWidgetItem(ToQString(rows[r].assignedKey)));
        tsGrid1->setItem(row, 2, new QTableWidgetItem(QString::number(rows[r].modelKey)));
        tsGrid1->setItem(row, 3,
                         new QTableWidgetItem(rows[r].assignedIndex >= 0
                                                  ? QString::number(rows[r].assignedIndex)
                                                  : QString()));
    }
    if (listRow >= 0 && listRow < ListBox2->count()) ListBox2->setCurrentRow(listRow);
    if (!rows.empty())
        tsGrid1->setCurrentCell(std::max(0, std::min(gridRow, static_cast<int>(rows.size()) - 1)), 0);
    updateActions();
}

void AssignSourceDialog::updateActions() {
    SpeedButton1->setEnabled(model_.canAssign(ListBox2->currentRow(), tsGrid1->currentRow()));
}

void AssignSourceDialog::assignCurrent() {
    if (model_.assign(ListBox2->currentRow(), tsGrid1->currentRow())) refresh();
}

void AssignSourceDialog::tryAccept() {
    if (model_.hasAssignment()) {
        accept();
        return;
    }
    const std::string text = core::GetLangMessage(core_, core::msg::kNoCodesAssigned);
    if (messageSink_)
        messageSink_(text);
    else
        QMessageBox::information(this, windowTitle(), ToQString(text));
}

} // namespace ir::main::forms
