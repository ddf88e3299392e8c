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

using core::forms::ToQString;

KeySelectorDialog::KeySelectorDialog(const core::CoreState& core, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmKeysSelector"));
    setWindowTitle(QStringLiteral("Key Selector"));
    Label2 = new QLabel(QStringLiteral("Select a key:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    labRemote = new QLabel(this);
    labRemote->setObjectName(QStringLiteral("labRemote"));
    tsGrid2 = new QTableWidget(0, 3, this);
    tsGrid2->setObjectName(QStringLiteral("tsGrid2"));
    tsGrid2->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Key Name"), QString()});
    tsGrid2->setColumnHidden(2, true);
    tsGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    tsGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    tsGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tsGrid2->verticalHeader()->setVisible(false);
    tsGrid2->horizontalHeader()->setStretchLastSection(false);
    tsGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tsGrid2->setColumnWidth(0, 50);
    Label1 = new QLabel(QStringLiteral("Select page"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    const OkCancelRow okCancel = OkCancelRow::make(this, "Button3", "Button4");
    Button3 = okCancel.ok;
    Button4 = okCancel.cancel;

    auto* top = new QHBoxLayout;
    top->addWidget(Label2);
    top->addWidget(labRemote, 1);
    auto* page = new QHBoxLayout;
    page->addWidget(Label1);
    page->addWidget(ComboBox1, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(page);
    column->addWidget(tsGrid2, 1);
    column->addLayout(okCancel.layout);
    Label1->setVisible(false);
    ComboBox1->setVisible(false);
    resize(340, 420);

    connect(Button3, &QPushButton::clicked, this, &KeySelectorDialog::tryAccept);
    connect(tsGrid2, &QTableWidget::cellDoubleClicked, this, &KeySelectorDialog::tryAccept);
    connect(tsGrid2, &QTableWidget::currentCellChanged, this,
            [this](int row) { Button3->setEnabled(model_.canAccept(row)); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_) return;
        model_.chooseSlot(index);
        fillRows();
    });
    core::forms::translateForm(this, core);
}

void KeySelectorDialog::setKeys(core::CodeKeys keys, const std::string& label) {
    model_.setKeys(std::move(keys), label);
    Label1->setVisible(false);
    ComboBox1->setVisible(false);
    fillRows();
}

void KeySelectorDialog::setCopyMode(const core::Project& project) {
    model_.setCopyMode(project);
    loading_ = true;
    ComboBox1->clear();
    for (const std::string& item : model_.slotItems())
        ComboBox1->addItem(ToQString(item));
    ComboBox1->setCurrentIndex(0);
    loading_ = false;
    Label1->setVisible(true);
    ComboBox1->setVisible(true);
    fillRows();
}

void KeySelectorDialog::fillRows() {
    labRemote->setText(ToQString(model_.label()));
    const auto& rows = model_.rows();
    tsGrid2->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto* number = new QTableWidgetItem(ToQString(rows[r].number));
        number->setTextAlignment(Qt::AlignCenter);
        tsGrid2->setItem(static_cast<int>(r), 0, number);
        tsGrid2->setItem(static_cast<int>(r), 1, new QTableWidgetItem(ToQString(rows[r].name)));
        tsGrid2->setItem(static_cast<int>(r), 2, new QTableWidgetItem(QString::number(rows[r].index)));
    }
    if (!rows.empty()) tsGrid2->setCurrentCell(0, 1);
    Button3->setEnabled(model_.canAccept(tsGrid2->currentRow()));
}

void KeySelectorDialog::tryAccept() {
    if (model_.canAccept(tsGrid2->currentRow())) accept();
}

std::optional<std::int32_t> KeySelectorDialog::chosenIndex() const {
    return model_.chosenIndex(tsGrid2->currentRow());
}

} // namespace ir::main::forms
