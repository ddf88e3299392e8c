#include "library/forms/KeyCareDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

namespace ir::library::forms {

using core::forms::ToQString;

namespace {
constexpr int kNumberColumn = 0; // then the main name and the aliases

} // namespace

KeyCareDialog::KeyCareDialog(const core::CoreState& core, core::KeyNameStore& names, std::int64_t modelId,
                             const std::vector<core::ModelKeyEntry>& entries, CodeSetPicker pickCodeSet,
                             QWidget* parent)
    : QDialog(parent), core_(core), names_(names), modelId_(modelId), model_(names.KeyCareItems, entries),
      library_(core.AppPath), pickCodeSet_(std::move(pickCodeSet)) {
    setObjectName(QStringLiteral("frmKeyCare"));
    setWindowTitle(QStringLiteral("Similar key names management"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* name, const char* text) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actSave = action("actSave", "Save");
    actSave->setShortcut(QKeySequence::Save);
    actUp = action("actUp", "Move up");
    actDown = action("actDown", "Move down");
    actDelCell = action("actDelCell", "Delete Cell");
    actDelCell->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actOpenRemote = action("actOpenRemote", "Open a remote key name");
    actClose = action("actClose", "Close");
    actWrite = action("actWrite", "Input current cell");
    for (QAction* a : {actSave, actUp, actDown, actDelCell, actOpenRemote, actClose})
        ToolBar1->addAction(a);

    tsGrid1 = new QTableWidget(0, 1 + KeyCareEditorModel::kNames, this);
    tsGrid1->setObjectName(QStringLiteral("tsGrid1"));
    QStringList headings{QStringLiteral("No."),
                         ToQString(core::GetLangMessage(core_, core::msg::kKeyNameHeading))};
    const QString alias = ToQString(core::GetLangMessage(core_, core::msg::kAliasHeading));
    for (int n = 1; n < KeyCareEditorModel::kNames; ++n)
        headings << alias + QString::number(n);
    tsGrid1->setHorizontalHeaderLabels(headings);
    tsGrid1->verticalHeader()->hide();
    tsGrid1->setColumnWidth(kNumberColumn, 40);
    tsGrid1->setStyleSheet(
        QStringLiteral("QTableWidget#tsGrid1::item:focus { background: yellow; color: black; }"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setClearButtonEnabled(true);
    auto* write = new QToolButton(this);
    write->setObjectName(QStringLiteral("btnWrite"));
    write->setDefaultAction(actWrite);
    tsGrid2 = new QTableWidget(0, 1, this);
    tsGrid2->setObjectName(QStringLiteral("tsGrid2"));
    tsGrid2->horizontalHeader()->hide();
    tsGrid2->horizontalHeader()->setStretchLastSection(true);
    tsGrid2->verticalHeader()->hide();
    tsGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tsGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    tsGrid2->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* search = new QHBoxLayout;
    search->addWidget(Edit1, 1);
    search->addWidget(write);
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    right->addWidget(tsGrid2, 1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(240);
    auto* middle = new QHBoxLayout;
    middle->addWidget(tsGrid1, 1);
    middle->addWidget(rightBox);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ToolBar1);
    main->addLayout(middle, 1);

    ask = [this](const QString& text, const QString& caption) {
        return QMessageBox::question(this, caption, text,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    connect(actSave, &QAction::triggered, this, &KeyCareDialog::save);
    connect(actWrite, &QAction::triggered, this, &KeyCareDialog::writeCurrent);
    connect(actUp, &QAction::triggered, this, [this] { moveCurrent(true); });
    connect(actDown, &QAction::triggered, this, [this] { moveCurrent(false); });
    connect(actDelCell, &QAction::triggered, this, &KeyCareDialog::deleteCells);
    connect(actOpenRemote, &QAction::triggered, this, &KeyCareDialog::openRemote);
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    connect(Edit1, &QLineEdit::textChanged, this, &KeyCareDialog::fillLibrary);
    connect(tsGrid1, &QTableWidget::cellChanged, this, &KeyCareDialog::nameChanged);
    connect(tsGrid1, &QTableWidget::currentCellChanged, this, &KeyCareDialog::updateActions);
    connect(tsGrid2, &QTableWidget::currentCellChanged, this, &KeyCareDialog::updateActions);
    connect(tsGrid2, &QTableWidget::cellDoubleClicked, this, &KeyCareDialog::writeCurrent);

    core::forms::translateForm(this, core_);
    library_.load();
    fillNames();
    fillLibrary();
    resize(900, 520);
    updateActions();
}

KeyCareDialog::~KeyCareDialog() {
    if (library_.changed()) library_.save();
}

void KeyCareDialog::fillNames() {
    filling_ = true;
    const auto& rows = model_.rows();
    tsGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < tsGrid1->rowCount(); ++r) {
        auto* number = new QTableWidgetItem(QString::number(rows[static_cast<std::size_t>(r)].number));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        tsGrid1->setItem(r, kNumberColumn, number);
        for (int n = 0; n < KeyCareEditorModel::kNames; ++n)
            tsGrid1->setItem(r, 1 + n,
                             new QTableWidgetItem(ToQString(model_.name(static_cast<std::size_t>(r), n))));
    }
    filling_ = false;
}

void KeyCareDialog::fillLibrary() {
    const auto shown = library_.filter(Edit1->text().toStdString());
    tsGrid2->setRowCount(static_cast<int>(shown.size()));
    for (int r = 0; r < tsGrid2->rowCount(); ++r)
        tsGrid2->setItem(
            r, 0, new QTableWidgetItem(ToQString(library_.names()[shown[static_cast<std::size_t>(r)]])));
    updateActions();
}

KeyCareEditorModel::Cell KeyCareDialog::current() const {
    return {static_cast<std::size_t>(std::max(0, tsGrid1->currentRow())), tsGrid1->currentColumn() - 1};
}

void KeyCareDialog::setCurrent(KeyCareEditorModel::Cell cell) {
    tsGrid1->setCurrentCell(static_cast<int>(cell.row), cell.name + 1);
}

void KeyCareDialog::nameChanged(int row, int column) {
    if (filling_ || column < 1) return;
    const QString text = tsGrid1->item(row, column)->text();
    model_.setName(static_cast<std::size_t>(row), column - 1, text.toStdString());
    Edit1->setText(text);
    updateActions();
}

void KeyCareDialog::writeCurrent() {
    const int source = tsGrid2->currentRow();
    if (source < 0 || tsGrid1->currentRow() < 0 || tsGrid1->currentColumn() < 1) return;
    const std::string text = tsGrid2->item(source, 0)->text().toStdString();
    const auto at = current();
    const auto next = model_.writeName(at, text);
    filling_ = true;
    tsGrid1->item(static_cast<int>(at.row), at.name + 1)->setText(ToQString(text));
    filling_ = false;
    setCurrent(next);
    updateActions();
}

void KeyCareDialog::moveCurrent(bool up) {
    if (tsGrid1->currentRow() < 0) return;
    const auto at = current();
    const auto to = model_.move(at, up);
    if (to == at) return;
    filling_ = true;
    tsGrid1->item(static_cast<int>(at.row), at.name + 1)->setText(ToQString(model_.name(at.row, at.name)));
    tsGrid1->item(static_cast<int>(to.row), to.name + 1)->setText(ToQString(model_.name(to.row, to.name)));
    filling_ = false;
    setCurrent(to);
    updateActions();
}

void KeyCareDialog::deleteCells() {
    const auto ranges = tsGrid1->selectedRanges();
    std::vector<KeyCareEditorModel::Cell> cells;
    for (const auto& range : ranges)
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
                cells.push_back({static_cast<std::size_t>(r), c - 1});
    if (cells.empty() && tsGrid1->currentRow() >= 0) cells.push_back(current());
    model_.clearCells(cells);
    fillNames();
    updateActions();
}

void KeyCareDialog::openRemote() {
    if (!pickCodeSet_) return;
    const auto at = current();
    const auto keys = pickCodeSet_(this);
    if (!keys || !model_.applyCodeSetNames(at.name, *keys)) return;
    fillNames();
    updateActions();
}

void KeyCareDialog::updateActions() {
    const int row = tsGrid1->currentRow();
    const auto at = current();
    actWrite->setEnabled(tsGrid2->currentRow() >= 0);
    actUp->setEnabled(row >= 0 && model_.canMove(at, true));
    actDown->setEnabled(row >= 0 && model_.canMove(at, false));
    actDelCell->setEnabled(row >= 0);
    actOpenRemote->setEnabled(row >= 0 && at.name >= 1 && static_cast<bool>(pickCodeSet_));
    actSave->setEnabled(model_.modified());
}

bool KeyCareDialog::save() {
    if (!model_.save(names_, library_, modelId_)) {
        showMessage(ToQString((names_.appFolder() / core::KeyCareFileName(modelId_)).string()));
        return false;
    }
    fillLibrary();
    updateActions();
    return true;
}

bool KeyCareDialog::confirmClose() {
    if (!model_.modified()) return true;
    const auto answer = ask(ToQString(core::GetLangMessage(core_, core::msg::kSaveKeyNames)),
                            ToQString(core::GetLangMessage(core_, core::msg::kInformationCaption)));
    if (answer == QMessageBox::No) return true;
    if (answer == QMessageBox::Yes) return save();
    return false;
}

void KeyCareDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || confirmClose())
        event->accept();
    else
        event->ignore();
}

void KeyCareDialog::reject() {
    if (!confirmClose()) return;
    closing_ = true;
    QDialog::reject();
}

} // namespace ir::library::forms
