/*
 * Lists the models of the model file, and for the current one its key names, page names, page
 * count and picture. refill loads the records through ModelStore::LoadModelFile into model_
 * together with the core state's UsbMode. The tables then only mirror model_'s rows. Moving the
 * current cell calls showRow, which refills the side lists from the same row. refill runs once in
 * the constructor and can run again to reload. After the dialog is accepted, chosenModelId reads
 * the id from the current row.
 */
#include "main/forms/ModelSelectorDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

namespace {

// A read-only table with one column per header. Whole rows are selected, one at a time, there are
// no row numbers, and the last column stretches to the table's width.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The item is handed to setItem, which owns it from then on.
QTableWidgetItem* cell(const QString& text) {
    return new QTableWidgetItem(text);
}

} // namespace

ModelSelectorDialog::ModelSelectorDialog(const core::CoreState& core, const core::ModelStore& models,
                                         QWidget* parent)
    : QDialog(parent), core_(core), models_(models) {
    setObjectName(QStringLiteral("frmModelEdit"));
    setWindowTitle(QStringLiteral("Remote Control Model Selector"));

    // Columns 1 and 2 hold each row's model id and record index and are hidden, so only the name
    // shows.
    modelGrid_ =
        grid(this, "tsGrid1",
             {QStringLiteral("Remote Control Model"), QStringLiteral("Id"), QStringLiteral("Index")});
    modelGrid_->setColumnHidden(1, true);
    modelGrid_->setColumnHidden(2, true);
    keyGrid_ = grid(this, "tsGrid2", {QStringLiteral("No."), QStringLiteral("Key")});
    pageGrid_ = grid(this, "tsGrid3", {QStringLiteral("Page")});
    auto* pageCountCaption = new QLabel(QStringLiteral("Pages:"), this);
    pageCountCaption->setObjectName(QStringLiteral("Label1"));
    pageCountLabel_ = new QLabel(this);
    pageCountLabel_->setObjectName(QStringLiteral("labPageCounts"));
    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName(QStringLiteral("Image1"));
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setMinimumSize(200, 360);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Ok and a double click accept only while the list has rows. With an empty list, Cancel is the
    // only way out.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!model_.empty()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(modelGrid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!model_.empty()) accept();
    });
    // currentCellChanged passes the new row first, so every move to another cell refreshes the
    // side lists for that row.
    connect(modelGrid_, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });

    auto* pages = new QVBoxLayout;
    auto* pageCount = new QHBoxLayout;
    pageCount->addWidget(pageCountCaption);
    pageCount->addWidget(pageCountLabel_, 1);
    pages->addLayout(pageCount);
    pages->addWidget(pageGrid_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(modelGrid_, 2);
    lists->addWidget(keyGrid_, 2);
    lists->addLayout(pages, 1);
    lists->addWidget(pictureLabel_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(lists, 1);
    column->addLayout(buttons);
    // Runs last because refill fills the tables and may call showRow, which needs every widget
    // made.
    resize(860, 480);
    refill();
}

// The column headers are items rather than named widgets, so they get their texts from the
// language messages here. The hidden columns keep their English headers.
void ModelSelectorDialog::translate() {
    core::forms::translateForm(this, core_);
    // The lists' headers in the program's language (the hidden columns keep theirs).
    const auto text = [this](std::int32_t n) {
        return QString::fromStdString(core::GetLangMessage(core_, n));
    };
    modelGrid_->horizontalHeaderItem(0)->setText(text(core::msg::kColumnModel));
    keyGrid_->horizontalHeaderItem(0)->setText(text(core::msg::kColumnNumber));
    keyGrid_->horizontalHeaderItem(1)->setText(text(core::msg::kColumnKey));
    pageGrid_->horizontalHeaderItem(0)->setText(text(core::msg::kColumnPage));
    // Remembering the language lets refill skip this work until LangIndex changes.
    translatedLanguage_ = core_.LangIndex;
}

void ModelSelectorDialog::refill() {
    // The texts again only when the language changed since.
    if (translatedLanguage_ != core_.LangIndex) translate();
    // Each refill reloads the model file, so the list matches the file at that moment. setRowCount
    // then trims or grows the table to model_'s row count.
    core::ModelRecords records;
    models_.LoadModelFile(records);
    model_.setRecords(std::move(records), core_.UsbMode);
    modelGrid_->setRowCount(static_cast<int>(model_.rows().size()));
    for (std::size_t r = 0; r < model_.rows().size(); ++r) {
        const auto& row = model_.rows()[r];
        modelGrid_->setItem(static_cast<int>(r), 0, cell(QString::fromStdString(row.name)));
        modelGrid_->setItem(static_cast<int>(r), 1, cell(QString::number(row.modelId)));
        modelGrid_->setItem(static_cast<int>(r), 2, cell(QString::number(row.recordIndex)));
    }
    if (!model_.empty()) {
        // With rows, the first one is made current and shown. Otherwise the side lists, count and
        // picture are emptied so nothing from an earlier fill remains.
        setCurrentRow(0);
    } else {
        keyGrid_->setRowCount(0);
        pageGrid_->setRowCount(0);
        pageCountLabel_->clear();
        pictureLabel_->clear();
    }
    modelGrid_->scrollToTop();
}

// -1 while no cell is current.
std::int32_t ModelSelectorDialog::currentRow() const {
    return modelGrid_->currentRow();
}

void ModelSelectorDialog::setCurrentRow(std::int32_t row) {
    modelGrid_->setCurrentCell(row, 0);
    showRow(row);
}

// When rowOfModel finds no row for the id (a negative result), the current selection is left as it
// is.
void ModelSelectorDialog::selectModelById(std::uint16_t modelId) {
    const std::int32_t row = model_.rowOfModel(modelId);
    if (row >= 0) setCurrentRow(row);
}

// Empty when no row is current (for example -1 after an empty refill) or the row lies past
// model_'s rows.
std::optional<std::int64_t> ModelSelectorDialog::chosenModelId() const {
    const int row = modelGrid_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= model_.rows().size()) return std::nullopt;
    return model_.rows()[static_cast<std::size_t>(row)].modelId;
}

// Keys are numbered from 1, so the key at index 0 shows as "1".
void ModelSelectorDialog::showRow(int row) {
    const auto keys = model_.keyNames(row);
    keyGrid_->setRowCount(static_cast<int>(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyGrid_->setItem(static_cast<int>(i), 0, cell(QString::number(i + 1)));
        keyGrid_->setItem(static_cast<int>(i), 1, cell(QString::fromStdString(keys[i])));
    }
    const auto pages = model_.pageNames(row);
    pageGrid_->setRowCount(static_cast<int>(pages.size()));
    for (std::size_t i = 0; i < pages.size(); ++i)
        pageGrid_->setItem(static_cast<int>(i), 0, cell(QString::fromStdString(pages[i])));
    pageCountLabel_->setText(QString::number(model_.pageCount(row)));
    // Cleared first, so a row with no picture or undecodable data shows a blank instead of the
    // previous model's picture. The data is decoded as JPEG and scaled to the label's current
    // size, keeping its shape: a 400x720 image in a 200x360 label becomes 200x360.
    pictureLabel_->clear();
    const auto picture = model_.picture(row);
    QPixmap pixmap;
    if (!picture.empty() && pixmap.loadFromData(picture.data(), static_cast<uint>(picture.size()), "JPG"))
        pictureLabel_->setPixmap(
            pixmap.scaled(pictureLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace ir::main::forms
