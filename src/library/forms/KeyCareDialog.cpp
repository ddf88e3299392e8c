#include "library/forms/KeyCareDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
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

using core::forms::toQString;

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

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
        toolBar->addAction(a);

    nameGrid = new QTableWidget(0, 1 + KeyCareEditorModel::kNames, this);
    nameGrid->setObjectName(QStringLiteral("tsGrid1"));
    QStringList headings{QStringLiteral("No."),
                         toQString(core::GetLangMessage(core_, core::msg::kKeyNameHeading))};
    const QString alias = toQString(core::GetLangMessage(core_, core::msg::kAliasHeading));
    for (int n = 1; n < KeyCareEditorModel::kNames; ++n)
        headings << alias + QString::number(n);
    nameGrid->setHorizontalHeaderLabels(headings);
    nameGrid->verticalHeader()->hide();
    nameGrid->setColumnWidth(kNumberColumn, 40);
    nameGrid->setStyleSheet(
        QStringLiteral("QTableWidget#tsGrid1::item:focus { background: yellow; color: black; }"));

    librarySearch = new QLineEdit(this);
    librarySearch->setObjectName(QStringLiteral("Edit1"));
    librarySearch->setClearButtonEnabled(true);
    auto* write = new QToolButton(this);
    write->setObjectName(QStringLiteral("btnWrite"));
    write->setDefaultAction(actWrite);
    libraryGrid = new QTableWidget(0, 1, this);
    libraryGrid->setObjectName(QStringLiteral("tsGrid2"));
    libraryGrid->horizontalHeader()->hide();
    libraryGrid->horizontalHeader()->setStretchLastSection(true);
    libraryGrid->verticalHeader()->hide();
    libraryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    libraryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    libraryGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* search = new QHBoxLayout;
    search->addWidget(librarySearch, 1);
    search->addWidget(write);
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    right->addWidget(libraryGrid, 1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(240);
    auto* middle = new QHBoxLayout;
    middle->addWidget(nameGrid, 1);
    middle->addWidget(rightBox);
    auto* main = new QVBoxLayout(this);
    main->addWidget(toolBar);
    main->addLayout(middle, 1);

    ask = [this](const QString& text, const QString& caption) {
        return ir::core::forms::questionBox(this, caption, text,
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    showMessage = [this](const QString& text) { ir::core::forms::warningBox(this, windowTitle(), text); };

    connect(actSave, &QAction::triggered, this, &KeyCareDialog::save);
    connect(actWrite, &QAction::triggered, this, &KeyCareDialog::writeCurrent);
    connect(actUp, &QAction::triggered, this, [this] { moveCurrent(true); });
    connect(actDown, &QAction::triggered, this, [this] { moveCurrent(false); });
    connect(actDelCell, &QAction::triggered, this, &KeyCareDialog::deleteCells);
    connect(actOpenRemote, &QAction::triggered, this, &KeyCareDialog::openRemote);
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    connect(librarySearch, &QLineEdit::textChanged, this, &KeyCareDialog::fillLibrary);
    connect(nameGrid, &QTableWidget::cellChanged, this, &KeyCareDialog::nameChanged);
    connect(nameGrid, &QTableWidget::currentCellChanged, this, &KeyCareDialog::updateActions);
    connect(libraryGrid, &QTableWidget::currentCellChanged, this, &KeyCareDialog::updateActions);
    connect(libraryGrid, &QTableWidget::cellDoubleClicked, this, &KeyCareDialog::writeCurrent);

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
    nameGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < nameGrid->rowCount(); ++r) {
        auto* number = new QTableWidgetItem(QString::number(rows[static_cast<std::size_t>(r)].number));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        nameGrid->setItem(r, kNumberColumn, number);
        for (int n = 0; n < KeyCareEditorModel::kNames; ++n)
            nameGrid->setItem(r, 1 + n,
                              new QTableWidgetItem(toQString(model_.name(static_cast<std::size_t>(r), n))));
    }
    filling_ = false;
}

void KeyCareDialog::fillLibrary() {
    const auto shown = library_.filter(librarySearch->text().toStdString());
    libraryGrid->setRowCount(static_cast<int>(shown.size()));
    for (int r = 0; r < libraryGrid->rowCount(); ++r)
        libraryGrid->setItem(
            r, 0, new QTableWidgetItem(toQString(library_.names()[shown[static_cast<std::size_t>(r)]])));
    updateActions();
}

KeyCareEditorModel::Cell KeyCareDialog::current() const {
    return {static_cast<std::size_t>(std::max(0, nameGrid->currentRow())), nameGrid->currentColumn() - 1};
}

void KeyCareDialog::setCurrent(KeyCareEditorModel::Cell cell) {
    nameGrid->setCurrentCell(static_cast<int>(cell.row), cell.name + 1);
}

void KeyCareDialog::nameChanged(int row, int column) {
    if (filling_ || column < 1) return;
    const QString text = nameGrid->item(row, column)->text();
    model_.setName(static_cast<std::size_t>(row), column - 1, text.toStdString());
    librarySearch->setText(text);
    updateActions();
}

void KeyCareDialog::writeCurrent() {
    const int source = libraryGrid->currentRow();
    if (source < 0 || nameGrid->currentRow() < 0 || nameGrid->currentColumn() < 1) return;
    const std::string text = libraryGrid->item(source, 0)->text().toStdString();
    const auto at = current();
    const auto next = model_.writeName(at, text);
    filling_ = true;
    nameGrid->item(static_cast<int>(at.row), at.name + 1)->setText(toQString(text));
    filling_ = false;
    setCurrent(next);
    updateActions();
}

void KeyCareDialog::moveCurrent(bool up) {
    if (nameGrid->currentRow() < 0) return;
    const auto at = current();
    const auto to = model_.move(at, up);
    if (to == at) return;
    filling_ = true;
    nameGrid->item(static_cast<int>(at.row), at.name + 1)->setText(toQString(model_.name(at.row, at.name)));
    nameGrid->item(static_cast<int>(to.row), to.name + 1)->setText(toQString(model_.name(to.row, to.name)));
    filling_ = false;
    setCurrent(to);
    updateActions();
}

void KeyCareDialog::deleteCells() {
    const auto ranges = nameGrid->selectedRanges();
    std::vector<KeyCareEditorModel::Cell> cells;
    for (const auto& range : ranges)
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
                cells.push_back({static_cast<std::size_t>(r), c - 1});
    if (cells.empty() && nameGrid->currentRow() >= 0) cells.push_back(current());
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
    const int row = nameGrid->currentRow();
    const auto at = current();
    actWrite->setEnabled(libraryGrid->currentRow() >= 0);
    actUp->setEnabled(row >= 0 && model_.canMove(at, true));
    actDown->setEnabled(row >= 0 && model_.canMove(at, false));
    actDelCell->setEnabled(row >= 0);
    actOpenRemote->setEnabled(row >= 0 && at.name >= 1 && static_cast<bool>(pickCodeSet_));
    actSave->setEnabled(model_.modified());
}

bool KeyCareDialog::save() {
    if (!model_.save(names_, library_, modelId_)) {
        showMessage(toQString((names_.appFolder() / core::KeyCareFileName(modelId_)).string()));
        return false;
    }
    fillLibrary();
    updateActions();
    return true;
}

bool KeyCareDialog::confirmClose() {
    if (!model_.modified()) return true;
    const auto answer = ask(toQString(core::GetLangMessage(core_, core::msg::kSaveKeyNames)),
                            toQString(core::GetLangMessage(core_, core::msg::kInformationCaption)));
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
