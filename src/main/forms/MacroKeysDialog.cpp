/*
 * Edits the steps of the project's macro keys in a dialog. A tab bar picks the macro key, a
 * fixed-size grid shows its steps, and a second tab bar with a key list offers source keys to copy
 * in. Each edit goes to MacroKeysModel, which often returns the row to make current. fillGrid then
 * rebuilds every row from the model, so the grid holds no step data of its own. The filling_ flag
 * keeps the grid's own change signals during a rebuild from being taken as user edits. OK commits
 * the model into the project before the dialog closes.
 */
#include "main/forms/MacroKeysDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "main/forms/KeySelectorDialog.h"
#include "main/forms/OkCancelRow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

using core::forms::toQString;

namespace {

// Grid columns.
constexpr int kColNumber = 0;
constexpr int kColSource = 1;
constexpr int kColProtocol = 2;
constexpr int kColCode = 3;
constexpr int kColSlot = 4;
constexpr int kColFirstParam = 5;
// Five fixed columns come first, then eight parameter columns (5 to 12). These must match the
// thirteen headers and thirteen widths passed to MacroStepWidgets::make.
constexpr int kColumns = 13;

} // namespace

MacroKeysDialog::MacroKeysDialog(core::Project& project, const engine::ProtocolList& library,
                                 const core::CoreState& core, QWidget* parent)
    : QDialog(parent), project_(project), core_(core),
      model_(std::make_unique<MacroKeysModel>(project, library)) {
    setObjectName(QStringLiteral("frmMacKeySet"));
    setWindowTitle(QStringLiteral("Mac Key Setting"));
    macroTabs_ = new QTabBar(this);
    macroTabs_->setObjectName(QStringLiteral("TabControl2"));
    macroTabs_->setExpanding(false);
    macroTabs_->setUsesScrollButtons(true);
    QStringList headers{QStringLiteral("No."), QStringLiteral("Key Name"), QStringLiteral("PID"),
                        toQString(core::GetLangMessage(core_, core::msg::kColumnLibrary)),
                        toQString(core::GetLangMessage(core_, core::msg::kColumnCopy))};
    // The parameter headers Code0 to Code7 follow the five fixed headers, which gives the thirteen
    // columns of kColumns.
    for (int i = 0; i < 8; ++i)
        headers << QStringLiteral("Code%1").arg(i);
    steps_ = MacroStepWidgets::make(
        this, kMacroStepCount, headers, {36, 170, 72, 64, 64, 56, 56, 56, 56, 56, 56, 56, 56},
        QStringLiteral("Copy the key into the step"), QStringLiteral("Clear the step"));
    const OkCancelRow okCancel = OkCancelRow::make(this, "btnOk", "btnCancel");
    okButton_ = okCancel.ok;
    cancelButton_ = okCancel.cancel;

    auto* column = new QVBoxLayout(this);
    column->addLayout(steps_.layOut(macroTabs_, 1, 4), 1);
    column->addLayout(okCancel.layout);
    resize(1040, 330);

    core::forms::translateForm(this, core_);

    for (const MacroKeyTab& tab : model_->tabs())
        macroTabs_->addTab(toQString(tab.name));
    for (const std::string& name : model_->slotNames())
        steps_.slotTabs->addTab(toQString(name));
    for (const SourceKeyItem& item : model_->sourceItems())
        steps_.sourceKeys->addItem(toQString(item.text));
    // Row 1 is current at first; fillGrid also sets the visible parameter columns and the button
    // states.
    fillGrid(1);

    // The tab index is handed to the model, and the new key's steps are shown with row 1 current.
    connect(macroTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        model_->setCurrentTab(tab);
        fillGrid(1);
    });
    // A different source slot offers different keys, so the list is rebuilt and the take button is
    // checked again.
    connect(steps_.slotTabs, &QTabBar::currentChanged, this, [this](int tab) {
        model_->chooseSourceSlot(tab);
        steps_.sourceKeys->clear();
        for (const SourceKeyItem& item : model_->sourceItems())
            steps_.sourceKeys->addItem(toQString(item.text));
        updateActions();
    });
    connect(steps_.takeButton, &QPushButton::clicked, this, &MacroKeysDialog::copyFromList);
    connect(steps_.sourceKeys, &QListWidget::itemDoubleClicked, this, &MacroKeysDialog::copyFromList);
    connect(steps_.upButton, &QPushButton::clicked, this, &MacroKeysDialog::moveUp);
    connect(steps_.downButton, &QPushButton::clicked, this, &MacroKeysDialog::moveDown);
    connect(steps_.clearButton, &QPushButton::clicked, this, &MacroKeysDialog::clearStep);
    connect(steps_.sourceKeys, &QListWidget::currentRowChanged, this, &MacroKeysDialog::updateActions);
    // The grid's row is 0-based and the model's rows are 1-based, so grid row 2 shows the
    // parameters of step 3.
    connect(steps_.stepGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        showParamColumns(row + 1);
        updateActions();
    });
    connect(steps_.stepGrid, &QTableWidget::cellChanged, this, &MacroKeysDialog::cellEdited);
    // The commit runs before accept, so the project holds the edits by the time the dialog
    // returns.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        model_->commit(project_);
        accept();
    });
}

MacroKeysDialog::~MacroKeysDialog() = default;

void MacroKeysDialog::fillGrid(int currentRow) {
    // While this is set, cellEdited ignores the cellChanged signals that setCell raises.
    filling_ = true;
    // Editability and the buttons depend only on whether step 1 exists. Without it, no cell is
    // editable and the row buttons are removed.
    const bool hasSteps = model_->step(1) != nullptr;
    for (int r = 1; r <= kMacroStepCount; ++r) {
        const MacroKeyRow row = model_->row(r);
        const int gridRow = r - 1;
        for (int c = 0; c < kColumns; ++c) {
            QString text;
            if (c == kColNumber)
                text = toQString(row.number);
            else if (c == kColSource)
                text = toQString(row.source);
            else if (c == kColProtocol)
                text = toQString(row.protocolId);
            else if (c >= kColFirstParam && static_cast<std::size_t>(c - kColFirstParam) < row.params.size())
                text = toQString(row.params[static_cast<std::size_t>(c - kColFirstParam)]);
            // The number column, and the parameter columns past this row's parameter count, stay
            // read-only.
            const bool editable =
                hasSteps &&
                (c == kColSource || c == kColProtocol ||
                 (c >= kColFirstParam && static_cast<std::size_t>(c - kColFirstParam) < row.params.size()));
            steps_.setCell(gridRow, c, text, editable);
        }
        for (const int c : {kColCode, kColSlot}) {
            if (!hasSteps) {
                steps_.stepGrid->removeCellWidget(gridRow, c);
                continue;
            }
            // New buttons are made on every fill; setCellWidget replaces, and the table deletes,
            // the button already in the cell.
            auto* b = new QPushButton(QStringLiteral("..."), steps_.stepGrid);
            b->setObjectName(QStringLiteral("%1_%2")
                                 .arg(c == kColCode ? QStringLiteral("btnCode") : QStringLiteral("btnSlot"))
                                 .arg(r));
            // c and r are captured by value, so each button acts on its own 1-based step and
            // column.
            connect(b, &QPushButton::clicked, this, [this, c, r] {
                if (c == kColCode)
                    chooseFromCode(r);
                else
                    chooseFromSlot(r);
            });
            steps_.stepGrid->setCellWidget(gridRow, c, b);
        }
    }
    // currentRow is 1-based; the cursor goes to the source column.
    steps_.stepGrid->setCurrentCell(currentRow - 1, kColSource);
    filling_ = false;
    showParamColumns(currentRow);
    updateActions();
}

void MacroKeysDialog::showParamColumns(int row) {
    // A step with 3 parameters shows Code0 to Code2 and hides Code3 to Code7.
    const auto count = static_cast<int>(model_->row(row).params.size());
    for (int i = 0; i < 8; ++i)
        steps_.stepGrid->setColumnHidden(kColFirstParam + i, i >= count);
}

void MacroKeysDialog::updateActions() {
    // With no current cell the grid gives -1, so r becomes 0, the model's "no row".
    const int r = steps_.stepGrid->currentRow() + 1;
    steps_.takeButton->setEnabled(model_->canCopyFromList(steps_.sourceKeys->currentRow(), r));
    steps_.upButton->setEnabled(model_->canMoveUp(r));
    steps_.downButton->setEnabled(model_->canMoveDown(r));
    steps_.clearButton->setEnabled(model_->step(r) != nullptr);
}

void MacroKeysDialog::cellEdited(int gridRow, int column) {
    if (filling_) return;
    const int r = gridRow + 1;
    const std::string text = steps_.stepGrid->item(gridRow, column)->text().toStdString();
    if (column == kColSource)
        model_->setSourceText(r, text);
    else if (column == kColProtocol)
        model_->setProtocolText(r, text);
    else if (column >= kColFirstParam)
        model_->setParamText(r, column - kColFirstParam + 1, text);
    // A refused text goes back to the step's value.
    fillGrid(r);
    // fillGrid leaves the cursor in the source column, so the edited column is made current again.
    steps_.stepGrid->setCurrentCell(gridRow, column);
}

void MacroKeysDialog::copyFromList() {
    const int r = steps_.stepGrid->currentRow() + 1;
    // A double-click on the list reaches here whatever the button's state, so the same check is
    // repeated.
    if (!model_->canCopyFromList(steps_.sourceKeys->currentRow(), r)) return;
    // The model returns the row to make current after the copy.
    fillGrid(model_->copyFromList(steps_.sourceKeys->currentRow(), r));
}

void MacroKeysDialog::moveUp() {
    // The model returns the step's new row, which becomes current, so repeated presses keep moving
    // the same step.
    fillGrid(model_->moveUp(steps_.stepGrid->currentRow() + 1));
}

void MacroKeysDialog::moveDown() {
    fillGrid(model_->moveDown(steps_.stepGrid->currentRow() + 1));
}

void MacroKeysDialog::clearStep() {
    const int r = steps_.stepGrid->currentRow() + 1;
    // The grid is refilled only when the model actually cleared the step.
    if (model_->clearStep(r)) fillGrid(r);
}

bool MacroKeysDialog::runSelector(KeySelectorDialog& dialog) {
    // Without the window's prompts, a temporary box prompt on this dialog runs the selector.
    if (prompts_ != nullptr) return prompts_->runDialog(dialog);
    return core::forms::BoxPrompts(core_, this).runDialog(dialog);
}

void MacroKeysDialog::chooseFromCode(int row) {
    // Without sources or a step in this row, the button does nothing.
    if (sources_ == nullptr || model_->step(row) == nullptr) return;
    const std::optional<ChosenCode> code = sources_->chooseCode();
    if (!code || code->keys.empty()) return;
    KeySelectorDialog selector(core_, this);
    selector.setKeys(code->keys, code->label);
    if (!runSelector(selector)) return;
    const std::optional<std::int32_t> k = selector.chosenIndex();
    // The chosen index is checked against the key count before it is used to index the keys.
    if (!k || static_cast<std::size_t>(*k) >= code->keys.size()) return;
    if (model_->takeCodeKey(row, code->keys[static_cast<std::size_t>(*k)], code->label)) fillGrid(row);
}

void MacroKeysDialog::chooseFromSlot(int row) {
    if (model_->step(row) == nullptr) return;
    KeySelectorDialog selector(core_, this);
    selector.setCopyMode(model_->working());
    if (!runSelector(selector)) return;
    const std::optional<std::int32_t> j = selector.chosenIndex();
    // The grid is refilled only when takeSlotKey accepts; a cancelled choice leaves the step
    // unchanged.
    if (j && model_->takeSlotKey(row, selector.chosenSlot(), *j)) fillGrid(row);
}

} // namespace ir::main::forms
