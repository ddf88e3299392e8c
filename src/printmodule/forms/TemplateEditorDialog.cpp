/*
 * Edits a label template through model_, which holds the template, the chosen page and label, and
 * the file path, and makes every change. The dialog only shows the model and forwards edits to it.
 * Each widget signal calls one model method and shows the message it returns in the status line.
 * showModel then rebuilds every widget from the model. showing_ is true while showModel runs, so
 * the signals its own setValue, clear and setItem calls raise are ignored instead of being taken
 * as edits. Save accepts the dialog only after a successful write; Close goes through reject,
 * which asks about unsaved changes.
 */
#include "printmodule/forms/TemplateEditorDialog.h"

#include "printmodule/forms/LabelPreviewWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::print {

namespace {

// The column order must match the header labels and the cell reads in itemEdited and showModel,
// and ColumnCount must stay last because it sizes the table.
enum Column {
    ColField,
    ColText,
    ColX,
    ColY,
    ColWidth,
    ColHeight,
    ColFont,
    ColSize,
    ColBold,
    ColAlign,
    ColumnCount
};

// Sets the object name and returns the same pointer, so a widget is created and named in one
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Keyboard tracking is off, so valueChanged fires once typing ends (Enter or focus loss) and not
// on every keystroke, because each change goes to the model and rebuilds the form.
QDoubleSpinBox* lengthBox(QWidget* parent, const char* name) {
    auto* box = named(new QDoubleSpinBox(parent), name);
    box->setRange(0, kMaxSheetSide);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    return named(new QPushButton(QLatin1String(caption), parent), name);
}

// This is the reverse of the parsing in itemEdited, where any text other than center or right
// means Left.
QString alignName(TextAlign a) {
    return a == TextAlign::Center  ? QStringLiteral("center")
           : a == TextAlign::Right ? QStringLiteral("right")
                                   : QStringLiteral("left");
}

} // namespace

TemplateEditorDialog::TemplateEditorDialog(const QString& templateFile, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrintTemplate"));
    setWindowTitle(QStringLiteral("Print Template Editor"));
    // A load failure is kept in model_.loadError() and shown in the status line at the end of the
    // constructor.
    model_.load(templateFile);

    auto* sheetBox = named(new QGroupBox(QStringLiteral("Sheet"), this), "grpSheet");
    auto* sheetForm = new QFormLayout(sheetBox);
    edtSheetWidth_ = lengthBox(sheetBox, "edtSheetWidth");
    edtSheetHeight_ = lengthBox(sheetBox, "edtSheetHeight");
    sheetForm->addRow(named(new QLabel(QStringLiteral("Width"), sheetBox), "lblSheetWidth"), edtSheetWidth_);
    sheetForm->addRow(named(new QLabel(QStringLiteral("Height"), sheetBox), "lblSheetHeight"),
                      edtSheetHeight_);
    cmbPage_ = named(new QComboBox(sheetBox), "cmbPage");
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(cmbPage_, 1);
    QPushButton* btnAddPage = button(sheetBox, "btnAddPage", "Add page");
    QPushButton* btnRemovePage = button(sheetBox, "btnRemovePage", "Remove page");
    pageRow->addWidget(btnAddPage);
    pageRow->addWidget(btnRemovePage);
    sheetForm->addRow(named(new QLabel(QStringLiteral("Page"), sheetBox), "lblPage"), pageRow);

    auto* labelBox = named(new QGroupBox(QStringLiteral("Label"), this), "grpLabel");
    auto* labelForm = new QFormLayout(labelBox);
    cmbLabel_ = named(new QComboBox(labelBox), "cmbLabel");
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(cmbLabel_, 1);
    QPushButton* btnAddLabel = button(labelBox, "btnAddLabel", "Add label");
    QPushButton* btnRemoveLabel = button(labelBox, "btnRemoveLabel", "Remove label");
    labelRow->addWidget(btnAddLabel);
    labelRow->addWidget(btnRemoveLabel);
    labelForm->addRow(named(new QLabel(QStringLiteral("Label"), labelBox), "lblLabel"), labelRow);
    edtLabelX_ = lengthBox(labelBox, "edtLabelX");
    edtLabelY_ = lengthBox(labelBox, "edtLabelY");
    edtLabelWidth_ = lengthBox(labelBox, "edtLabelWidth");
    edtLabelHeight_ = lengthBox(labelBox, "edtLabelHeight");
    auto* placeRow = new QHBoxLayout;
    for (QDoubleSpinBox* box : {edtLabelX_, edtLabelY_, edtLabelWidth_, edtLabelHeight_})
        placeRow->addWidget(box);
    labelForm->addRow(
        named(new QLabel(QStringLiteral("Left, top, width, height"), labelBox), "lblLabelPlace"), placeRow);
    chkFrame_ = named(new QCheckBox(QStringLiteral("Frame"), labelBox), "chkFrame");
    labelForm->addRow(QString(), chkFrame_);

    grdItems_ = named(new QTableWidget(0, ColumnCount, this), "grdItems");
    grdItems_->setHorizontalHeaderLabels(
        {QStringLiteral("Field"), QStringLiteral("Text"), QStringLiteral("X"), QStringLiteral("Y"),
         QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("Font"), QStringLiteral("Size"),
         QStringLiteral("Bold"), QStringLiteral("Align")});
    grdItems_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdItems_->verticalHeader()->setVisible(false);
    auto* itemButtons = new QHBoxLayout;
    QPushButton* btnAddItem = button(this, "btnAddItem", "Add item");
    QPushButton* btnRemoveItem = button(this, "btnRemoveItem", "Remove item");
    itemButtons->addWidget(btnAddItem);
    itemButtons->addWidget(btnRemoveItem);
    itemButtons->addStretch(1);

    lblStatus_ = named(new QLabel(this), "lblStatus");
    lblStatus_->setWordWrap(true);
    // Hidden, but reject reads its text for the save question, so whatever is set on this label
    // becomes the question.
    lblSaveQuestion_ =
        named(new QLabel(QStringLiteral("The template was changed. Save it?"), this), "lblSaveQuestion");
    lblSaveQuestion_->hide();
    imgPreview_ = named(new LabelPreviewWidget(this), "imgPreview");

    auto* buttons = new QHBoxLayout;
    QPushButton* btnSave = button(this, "btnSave", "&Save");
    QPushButton* btnClose = button(this, "btnClose", "&Close");
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* left = new QVBoxLayout;
    left->addWidget(sheetBox);
    left->addWidget(labelBox);
    left->addWidget(grdItems_, 1);
    left->addLayout(itemButtons);
    left->addWidget(lblStatus_);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(imgPreview_, 2);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addLayout(buttons);

    // Shared by the signal handlers. It does nothing while showModel is running; otherwise it runs
    // the change, shows the message it returns and redraws everything from the model.
    auto edit = [this](auto change) {
        if (showing_) return;
        showStatus(change());
        showModel();
    };
    // Both boxes send both values, so changing the width keeps the model's current height, and the
    // other way round.
    connect(edtSheetWidth_, &QDoubleSpinBox::valueChanged, this, [this, edit] {
        edit([this] { return model_.setSheetSize(edtSheetWidth_->value(), edtSheetHeight_->value()); });
    });
    connect(edtSheetHeight_, &QDoubleSpinBox::valueChanged, this, [this, edit] {
        edit([this] { return model_.setSheetSize(edtSheetWidth_->value(), edtSheetHeight_->value()); });
    });
    // Clearing the combo in showModel reports index -1, so that index is skipped. The empty
    // message clears the status line.
    connect(cmbPage_, &QComboBox::currentIndexChanged, this, [this, edit](int i) {
        edit([this, i] {
            if (i >= 0) model_.selectPage(static_cast<std::size_t>(i));
            return std::string();
        });
    });
    connect(cmbLabel_, &QComboBox::currentIndexChanged, this, [this, edit](int i) {
        edit([this, i] {
            if (i >= 0) model_.selectLabel(static_cast<std::size_t>(i));
            return std::string();
        });
    });
    connect(btnAddPage, &QPushButton::clicked, this,
            [this, edit] { edit([this] { return model_.addPage(); }); });
    connect(btnRemovePage, &QPushButton::clicked, this,
            [this, edit] { edit([this] { return model_.removePage(); }); });
    connect(btnAddLabel, &QPushButton::clicked, this,
            [this, edit] { edit([this] { return model_.addLabel(); }); });
    connect(btnRemoveLabel, &QPushButton::clicked, this,
            [this, edit] { edit([this] { return model_.removeLabel(); }); });
    connect(btnAddItem, &QPushButton::clicked, this,
            [this, edit] { edit([this] { return model_.addItem(); }); });
    // currentRow is -1 when no row is chosen, which is reported instead of calling the model.
    connect(btnRemoveItem, &QPushButton::clicked, this, [this, edit] {
        edit([this] {
            const int row = grdItems_->currentRow();
            return row < 0 ? std::string("no item chosen") : model_.removeItem(static_cast<std::size_t>(row));
        });
    });
    // The four boxes and the frame box share one slot, which sends the whole place and frame to
    // the model at once.
    for (QDoubleSpinBox* box : {edtLabelX_, edtLabelY_, edtLabelWidth_, edtLabelHeight_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TemplateEditorDialog::labelPlaceEdited);
    connect(chkFrame_, &QCheckBox::toggled, this, &TemplateEditorDialog::labelPlaceEdited);
    // cellChanged also fires when the Bold box is checked, and itemEdited rereads the whole row
    // either way.
    connect(grdItems_, &QTableWidget::cellChanged, this, [this](int row, int) { itemEdited(row); });
    // If the save fails the dialog stays open, with the reason shown by saveTemplate.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (saveTemplate()) accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &TemplateEditorDialog::reject);

    // showModel does not touch the status line, so the load error set after it remains visible.
    showModel();
    if (!model_.loadError().empty()) showStatus(model_.loadError());
    resize(900, 600);
}

bool TemplateEditorDialog::saveTemplate() {
    if (model_.save()) return true;
    showStatus("cannot write " + model_.path().toStdString());
    return false;
}

// Cancel keeps the dialog open. Yes followed by a failed save also keeps it open, so the changes
// are not lost. No closes the dialog without saving.
void TemplateEditorDialog::reject() {
    if (model_.modified()) {
        QMessageBox box(QMessageBox::Question, windowTitle(), lblSaveQuestion_->text(),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        // Plain text stops the question's text from being read as rich text.
        box.setTextFormat(Qt::PlainText);
        const auto answer = box.exec();
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes && !saveTemplate()) return;
    }
    QDialog::reject();
}

void TemplateEditorDialog::showStatus(const std::string& fault) {
    lblStatus_->setText(QString::fromStdString(fault));
}

void TemplateEditorDialog::labelPlaceEdited() {
    if (showing_) return;
    showStatus(model_.setLabelPlace(edtLabelX_->value(), edtLabelY_->value(), edtLabelWidth_->value(),
                                    edtLabelHeight_->value(), chkFrame_->isChecked()));
    showModel();
}

// Builds a copy of the row's item from all of its cells and hands it to model_.setItem. The table
// itself is never the source of truth, because showModel rewrites the row afterwards.
void TemplateEditorDialog::itemEdited(int row) {
    if (showing_ || row < 0) return;
    const Label* label = model_.currentLabel();
    // A row outside the current label's items, or having no label at all, is ignored.
    if (label == nullptr || static_cast<std::size_t>(row) >= label->items.size()) return;
    LabelItem item = label->items[static_cast<std::size_t>(row)];
    auto cell = [this, row](int column) {
        const QTableWidgetItem* c = grdItems_->item(row, column);
        return c == nullptr ? QString() : c->text().trimmed();
    };
    auto number = [&](int column, double& target) {
        bool ok = false;
        const double v = cell(column).toDouble(&ok);
        if (ok) target = v;
        return ok;
    };
    item.field = cell(ColField).toStdString();
    // As in the writer, a field name empties the text: Field "serial" with Text "abc" keeps only
    // "serial".
    item.text = item.field.empty() ? cell(ColText).toStdString() : std::string();
    item.font = cell(ColFont).toStdString();
    // Case is ignored, so "Center" is read as center and any unknown word as left.
    const QString align = cell(ColAlign).toLower();
    item.align = align == QLatin1String("center")  ? TextAlign::Center
                 : align == QLatin1String("right") ? TextAlign::Right
                                                   : TextAlign::Left;
    const QTableWidgetItem* bold = grdItems_->item(row, ColBold);
    item.bold = bold != nullptr && bold->checkState() == Qt::Checked;
    std::string fault;
    // Parsing stops at the first cell that is not a number, and the model is not called. showModel
    // then puts the model's old values back, so typing "abc" under X shows the message and
    // restores the previous X.
    if (!number(ColX, item.x) || !number(ColY, item.y) || !number(ColWidth, item.width) ||
        !number(ColHeight, item.height) || !number(ColSize, item.size))
        fault = "place and size are numbers";
    else
        fault = model_.setItem(static_cast<std::size_t>(row), item);
    showStatus(fault);
    showModel();
}

void TemplateEditorDialog::showModel() {
    showing_ = true;
    const LabelTemplate& sheet = model_.sheet();
    // lengthBox allows 0, but the sheet boxes are narrowed to the model's sheet limits. Any
    // clamping signal this raises is ignored because showing_ is set.
    edtSheetWidth_->setRange(kMinSheetSide, kMaxSheetSide);
    edtSheetHeight_->setRange(kMinSheetSide, kMaxSheetSide);
    edtSheetWidth_->setValue(sheet.sheetWidth);
    edtSheetHeight_->setValue(sheet.sheetHeight);
    cmbPage_->clear();
    for (std::size_t p = 0; p < sheet.pages.size(); ++p)
        cmbPage_->addItem(QString::number(p + 1));
    cmbPage_->setCurrentIndex(static_cast<int>(model_.page()));
    cmbLabel_->clear();
    // Indexes without a check, so the model's page index must always be within its pages.
    const auto& labels = sheet.pages[model_.page()].labels;
    for (std::size_t l = 0; l < labels.size(); ++l)
        cmbLabel_->addItem(QString::number(l + 1));
    // With no labels on the page the combo shows no choice (-1).
    cmbLabel_->setCurrentIndex(labels.empty() ? -1 : static_cast<int>(model_.label()));
    const Label* label = model_.currentLabel();
    for (QWidget* w : {static_cast<QWidget*>(edtLabelX_), static_cast<QWidget*>(edtLabelY_),
                       static_cast<QWidget*>(edtLabelWidth_), static_cast<QWidget*>(edtLabelHeight_),
                       static_cast<QWidget*>(chkFrame_)})
        w->setEnabled(label != nullptr);
    // All rows are dropped and rebuilt on every call, so each item cell reflects the model afresh.
    grdItems_->setRowCount(0);
    if (label != nullptr) {
        edtLabelX_->setValue(label->x);
        edtLabelY_->setValue(label->y);
        edtLabelWidth_->setValue(label->width);
        edtLabelHeight_->setValue(label->height);
        chkFrame_->setChecked(label->frame);
        grdItems_->setRowCount(static_cast<int>(label->items.size()));
        for (int row = 0; row < grdItems_->rowCount(); ++row) {
            const LabelItem& item = label->items[static_cast<std::size_t>(row)];
            auto set = [this, row](int column, const QString& text) {
                grdItems_->setItem(row, column, new QTableWidgetItem(text));
            };
            set(ColField, QString::fromStdString(item.field));
            set(ColText, QString::fromStdString(item.text));
            set(ColX, QString::number(item.x));
            set(ColY, QString::number(item.y));
            set(ColWidth, QString::number(item.width));
            set(ColHeight, QString::number(item.height));
            set(ColFont, QString::fromStdString(item.font));
            set(ColSize, QString::number(item.size));
            auto* bold = new QTableWidgetItem;
            // The Bold cell has no editable text, only a user check box, and toggling it emits
            // cellChanged.
            bold->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            bold->setCheckState(item.bold ? Qt::Checked : Qt::Unchecked);
            grdItems_->setItem(row, ColBold, bold);
            set(ColAlign, alignName(item.align));
        }
    }
    imgPreview_->showPage(sheet, model_.page(), model_.label());
    // Keeps only the part of the title before the first " - " and appends the file name, so
    // repeated calls give "Print Template Editor - labels.json" instead of stacking names.
    setWindowTitle(QStringLiteral("%1 - %2").arg(windowTitle().section(QStringLiteral(" - "), 0, 0),
                                                 QFileInfo(model_.path()).fileName()));
    // Cleared last, so the edits made from here on reach the model again.
    showing_ = false;
}

} // namespace ir::print
