/*
 * Edits the macro steps of a slot as a table under a tab bar of macro keys, with a toolbar for
 * learning, learning-memory transfers, moving steps, the clipboard and the code sources.
 * MacroGridModel holds the steps. Each edit, move, paste, chosen code or learned wave goes to the
 * model first, and then fillGrid rebuilds every row from the model. The filling_ flag is set while
 * the widget changes the grid or the tabs itself, so the cellChanged and currentChanged handlers
 * ignore those changes. Step numbers in the widget's methods are 1-based; table rows are 0-based,
 * so step r is table row r-1.
 */
#include "main/forms/MacroGridWidget.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/SystemTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/forms/LearningSwitch.h"
#include "device/transfer/TransferState.h"
#include "main/forms/KeySelectorDialog.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/models/DeviceSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace ir::main::forms {

using core::forms::toQString;

namespace {

// Header texts of the fixed columns; 0 gives an empty header. translateGrid adds eight "code"
// headers numbered 1 to 8 after these, which makes 16 headers in all, one for each width in the
// constructor's widths array.
constexpr int kHeaderTexts[] = {0,
                                core::msg::kColumnNumber,
                                core::msg::kColumnProtocol,
                                core::msg::kColumnDescription,
                                core::msg::kColumnSource,
                                core::msg::kColumnTest,
                                core::msg::kColumnLibrary,
                                core::msg::kColumnCopy};
// Device transfers of the learning memory.
// Picture tick and selection kind of the macro grid.
constexpr int kMacroKind = 2;

// Adds a toolbar action with its object name and tooltip; the caller keeps the pointer for
// connections, visibility and enabling.
QAction* action(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    return a;
}

} // namespace

std::string MacroGridWidget::lang(int n) const {
    return core::GetLangMessage(context_.core(), n);
}

MacroGridWidget::MacroGridWidget(app::AppContext& context, DeviceSession& devices, QWidget* parent)
    : QWidget(parent), context_(context), devices_(devices),
      model_(std::make_unique<MacroGridModel>(context_.project().CurrCodeInfo, context_.engine().ProtocolLib,
                                              context_.keyNames())),
      ownPrompts_(context_.core(), this) {
    setObjectName(QStringLiteral("frmKeygridMac"));
    learningMemory_ = new controllers::LearningMemoryTransfer(context_, this);
    // The fixed macro steps are read from the application's data file once, here, and are handed
    // to the model.
    model_->setFixedSteps(
        loadFixedMacroSteps(context_.core().appFile("data\\macfixed.cod"), context_.engine().ProtocolLib));

    contentPanel_ = new QWidget(this);
    contentPanel_->setObjectName(QStringLiteral("pnlMain"));
    toolPanel_ = new QWidget(contentPanel_);
    toolPanel_->setObjectName(QStringLiteral("Panel1"));
    modeLabel_ = new QLabel(toQString(core::SystemText(context_.core(), "LEARN")), toolPanel_);
    modeLabel_->setObjectName(QStringLiteral("Panel3"));
    modeLabel_->setAlignment(Qt::AlignCenter);
    modeLabel_->setMinimumWidth(70);
    QFont bold = modeLabel_->font();
    bold.setBold(true);
    modeLabel_->setFont(bold);
    toolBar_ = new QToolBar(toolPanel_);
    toolBar_->setObjectName(QStringLiteral("RzToolbar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    learnAction_ =
        action(toolBar_, "actLearned", QStringLiteral("Learn"), QStringLiteral("Learn codes into the steps"));
    learnAction_->setCheckable(true);
    farLearnAction_ = action(toolBar_, "actFarLearn", QStringLiteral("Far learn"),
                             QStringLiteral("Learn codes from a distant remote control"));
    farLearnAction_->setCheckable(true);
    readMemoryAction_ = action(toolBar_, "RzToolButton6", QStringLiteral("Read"),
                               QStringLiteral("Read the steps from the learning memory"));
    writeMemoryAction_ = action(toolBar_, "RzToolButton7", QStringLiteral("Write"),
                                QStringLiteral("Write the steps into the learning memory"));
    spacers_.push_back(toolBar_->addSeparator());
    moveUpAction_ = action(toolBar_, "actMoveUp", QStringLiteral("Up"), QStringLiteral("Move the step up"));
    moveDownAction_ =
        action(toolBar_, "actMoveDown", QStringLiteral("Down"), QStringLiteral("Move the step down"));
    deleteAction_ =
        action(toolBar_, "actMoveDel", QStringLiteral("Delete"), QStringLiteral("Delete the step's code"));
    spacers_.push_back(toolBar_->addSeparator());
    copyAction_ = action(toolBar_, "EditCopy1", QStringLiteral("Copy"), QStringLiteral("Copy"));
    cutAction_ = action(toolBar_, "EditCut1", QStringLiteral("Cut"), QStringLiteral("Cut"));
    pasteAction_ = action(toolBar_, "EditPaste1", QStringLiteral("Paste"), QStringLiteral("Paste"));
    selectAllAction_ =
        action(toolBar_, "EditSelectAll1", QStringLiteral("Select All"), QStringLiteral("Select every step"));
    copyAction_->setShortcut(QKeySequence::Copy);
    cutAction_->setShortcut(QKeySequence::Cut);
    pasteAction_->setShortcut(QKeySequence::Paste);
    selectAllAction_->setShortcut(QKeySequence::SelectAll);
    for (QAction* a : {copyAction_, cutAction_, pasteAction_, selectAllAction_})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    toolBar_->addSeparator();
    wholeCodeAction_ = action(toolBar_, "ToolButtonW", QStringLiteral("Code set"),
                              QStringLiteral("Take the steps of a whole code"));
    addToMyDatabaseAction_ = action(toolBar_, "actvSaveBase", QStringLiteral("Add to my database"),
                                    QStringLiteral("Add the steps to my database"));
    importAction_ = action(toolBar_, "actPrint1", QStringLiteral("Import"),
                           QStringLiteral("Import the steps from a file"));
    exportAction_ = action(toolBar_, "RzToolButton1", QStringLiteral("Export"),
                           QStringLiteral("Export the steps to a file"));
    uploadAction_ =
        action(toolBar_, "actUpload", QStringLiteral("Upload"), QStringLiteral("Share the steps"));
    hideToolsAction_ = action(toolBar_, "RzToolButton9", QStringLiteral("Hide tools"),
                              QStringLiteral("Hide the editing tools"));
    showToolsAction_ = action(toolBar_, "RzToolButton10", QStringLiteral("Show tools"),
                              QStringLiteral("Show the editing tools"));

    macroTabs_ = new QTabBar(contentPanel_);
    macroTabs_->setObjectName(QStringLiteral("TabControl1"));
    macroTabs_->setExpanding(false);
    macroTabs_->setUsesScrollButtons(true);
    // The table always has kMacroStepCount rows; a step with no content is drawn as an empty row,
    // not removed.
    stepGrid_ = new QTableWidget(kMacroStepCount, kMacColCount, contentPanel_);
    stepGrid_->setObjectName(QStringLiteral("MyGrid"));
    stepGrid_->verticalHeader()->setVisible(false);
    stepGrid_->verticalHeader()->setDefaultSectionSize(24);
    stepGrid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A contiguous selection lets copy and cut take a run of steps; selectedRows reads only the
    // first selected range.
    stepGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    const int widths[kMacColCount] = {12, 32, 70, 110, 150, 56, 62, 62, 60, 60, 60, 60, 60, 64, 64, 64};
    for (int c = 0; c < kMacColCount; ++c)
        stepGrid_->setColumnWidth(c, widths[c]);

    auto* bar = new QHBoxLayout(toolPanel_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(modeLabel_);
    bar->addWidget(toolBar_, 1);
    auto* main = new QVBoxLayout(contentPanel_);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(toolPanel_);
    main->addWidget(macroTabs_);
    main->addWidget(stepGrid_, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(contentPanel_);

    // Translation runs before learning_ is created and before the toolbar's handlers are
    // connected, so changing texts here triggers none of them.
    core::forms::translateForm(this, context_.core());
    translateGrid();

    learning_ = std::make_unique<device::LearningSwitch>(
        devices_.bridge(), context_.core(), this,
        [this](const device::LearnedSignal& signal) { onWaveLearned(signal); });
    // The toggled signal fires for user clicks only where no QSignalBlocker is active;
    // toggleLearning and endLearning block it while they uncheck buttons themselves.
    connect(learnAction_, &QAction::toggled, this, [this](bool on) { toggleLearning(on, false); });
    connect(farLearnAction_, &QAction::toggled, this, [this](bool on) { toggleLearning(on, true); });
    // The learn buttons follow the programmer.
    connect(&devices_.bridge(), &device::DeviceLinkBridge::connectionChanged, this,
            &MacroGridWidget::updateActions);
    connect(readMemoryAction_, &QAction::triggered, this, &MacroGridWidget::readLearningMemory);
    connect(writeMemoryAction_, &QAction::triggered, this, &MacroGridWidget::writeLearningMemory);
    connect(selectAllAction_, &QAction::triggered, this, &MacroGridWidget::selectAll);
    // The database and upload actions, like export, do nothing without macro tabs; whoever handles
    // codeSourceAction does the work.
    connect(addToMyDatabaseAction_, &QAction::triggered, this, [this] {
        if (!model_->tabs().empty()) emit codeSourceAction(CodeSourceAction::AddToMyDatabase);
    });
    connect(uploadAction_, &QAction::triggered, this, [this] {
        if (!model_->tabs().empty()) emit codeSourceAction(CodeSourceAction::Upload);
    });
    connect(hideToolsAction_, &QAction::triggered, this, [this] { setAdminMode(false); });
    connect(showToolsAction_, &QAction::triggered, this, [this] { setAdminMode(true); });
    connect(moveUpAction_, &QAction::triggered, this, &MacroGridWidget::moveUp);
    connect(moveDownAction_, &QAction::triggered, this, &MacroGridWidget::moveDown);
    connect(deleteAction_, &QAction::triggered, this, &MacroGridWidget::deleteStep);
    connect(copyAction_, &QAction::triggered, this, &MacroGridWidget::copySelection);
    connect(cutAction_, &QAction::triggered, this, &MacroGridWidget::cutSelection);
    connect(pasteAction_, &QAction::triggered, this, &MacroGridWidget::paste);
    connect(wholeCodeAction_, &QAction::triggered, this, &MacroGridWidget::chooseWholeCode);
    connect(importAction_, &QAction::triggered, this, &MacroGridWidget::importFile);
    connect(exportAction_, &QAction::triggered, this, &MacroGridWidget::exportFile);
    // The tab index is 0-based, while the picture selects key tab+1 of the macro kind; a negative
    // tab (an emptied bar) and changes made during filling are ignored.
    connect(macroTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (filling_ || tab < 0) return;
        model_->setCurrentTab(tab);
        fillGrid();
        if (picture_ != nullptr) picture_->selectKey(kMacroKind, tab + 1);
    });
    connect(stepGrid_, &QTableWidget::cellChanged, this, &MacroGridWidget::cellEdited);
    connect(stepGrid_, &QTableWidget::currentCellChanged, this, &MacroGridWidget::updateActions);
    // The editing tools are shown from the start, and the first fill comes after every connection,
    // so the grid and the action states are in step from the outset.
    setAdminMode(true);
    fillGrid();
}

void MacroGridWidget::setAdminMode(bool on) {
    adminMode_ = on;
    // As the key grid's editing mode; the read and write buttons are the lower grid's, which this
    // grid always is.
    for (QAction* a :
         {addToMyDatabaseAction_, exportAction_, moveUpAction_, moveDownAction_, deleteAction_, learnAction_,
          farLearnAction_, uploadAction_, hideToolsAction_, readMemoryAction_, writeMemoryAction_})
        a->setVisible(on);
    for (QAction* a : spacers_)
        a->setVisible(on);
    showToolsAction_->setVisible(!on);
}

MacroGridWidget::~MacroGridWidget() {
    // Going away ends learning without waiting on the programmer.
    endLearning(false);
}

void MacroGridWidget::translateGrid() {
    // The grid's own section (its tools) first; the step headers come from the language texts.
    core::forms::translateForm(this, context_.core());
    QStringList headers;
    for (const int n : kHeaderTexts)
        headers << (n == 0 ? QString() : toQString(lang(n)));
    // Code headers are the language's code text followed by the number, for example the text plus
    // 3 for the third parameter column.
    for (int n = 1; n <= 8; ++n)
        headers << toQString(lang(core::msg::kColumnCode)) + QString::number(n);
    stepGrid_->setHorizontalHeaderLabels(headers);
    // The steps' test buttons carry a language text too.
    for (int r = 0; r < stepGrid_->rowCount(); ++r)
        if (auto* test = qobject_cast<QPushButton*>(stepGrid_->cellWidget(r, kMacColTest)))
            test->setText(toQString(lang(core::msg::kColumnTest)));
}

void MacroGridWidget::buildMacroTabs() {
    // filling_ keeps the tab handler from setting the model's tab and refilling the grid while
    // tabs are removed, added and reset to the first.
    filling_ = true;
    model_->buildMacroTabs();
    while (macroTabs_->count() > 0)
        macroTabs_->removeTab(0);
    for (const MacroKeyTab& tab : model_->tabs())
        macroTabs_->addTab(toQString(tab.name));
    macroTabs_->setCurrentIndex(0);
    filling_ = false;
}

void MacroGridWidget::pageToGrid() {
    model_->pageToGrid();
    fillGrid();
}

void MacroGridWidget::selectTab(std::int32_t tab, std::int32_t row) {
    // The bar and the grid change only if the tab differs and the model accepts it; the bar's own
    // signal is muted by filling_, so the grid is filled once. The row is set in every case.
    if (tab != model_->currentTab() && model_->setCurrentTab(tab)) {
        filling_ = true;
        macroTabs_->setCurrentIndex(tab);
        filling_ = false;
        fillGrid();
    }
    setCurrentRow(row);
}

std::int32_t MacroGridWidget::currentTab() const {
    return model_->currentTab();
}

std::int32_t MacroGridWidget::currentRow() const {
    // Gives 0 when the table has no current cell, because Qt reports -1; callers treat values
    // below 1 as no step.
    return stepGrid_->currentRow() + 1;
}

void MacroGridWidget::setCurrentRow(std::int32_t row) {
    // Steps outside 1 to kMacroStepCount are ignored, and the protocol column becomes current.
    if (row >= 1 && row <= kMacroStepCount) stepGrid_->setCurrentCell(row - 1, kMacColProtocol);
}

void MacroGridWidget::fillGrid() {
    filling_ = true;
    for (std::int32_t r = 1; r <= kMacroStepCount; ++r)
        fillRow(r);
    // A parameter column n stays visible only while some step uses n parameters; for example, with
    // a widest count of 3, the columns for parameters 4 to 8 are hidden.
    const std::int32_t widest = model_->widestParamCount();
    for (int n = 1; n <= 8; ++n)
        stepGrid_->setColumnHidden(kMacColFirstParam + n - 1, n > widest);
    filling_ = false;
    // The ticks and the action states are refreshed after filling_ is cleared, as the last part of
    // every fill.
    refreshTicks();
    updateActions();
}

void MacroGridWidget::fillRow(std::int32_t r) {
    const MacroGridRow& row = model_->row(r);
    const int gridRow = r - 1;
    // Without macro tabs every cell is blank and no buttons are placed, but the items are still
    // created with the model's edit flags.
    const bool shown = !model_->tabs().empty();
    const QBrush face = palette().brush(QPalette::Button);
    for (int c = 0; c < kMacColCount; ++c) {
        QString text;
        if (!shown)
            text = QString();
        else if (c == kMacColStep)
            text = QString::number(r);
        else if (c == kMacColProtocol)
            text = toQString(row.protocolId);
        else if (c == kMacColDescription)
            text =
                toQString(row.rawWave ? core::SystemText(context_.core(), row.description) : row.description);
        else if (c == kMacColSource)
            text = toQString(row.source);
        else if (c >= kMacColFirstParam &&
                 static_cast<std::size_t>(c - kMacColFirstParam) < row.params.size())
            text = toQString(row.params[static_cast<std::size_t>(c - kMacColFirstParam)]);
        auto* item = new QTableWidgetItem(text);
        if (!model_->canEditCell(r, c)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Shading with the button face: for an editable step only the step and description cells,
        // for a read-only step every column from the step column up to the one before the last,
        // except the test column.
        const bool faced =
            shown && (row.editable ? (c == kMacColStep || c == kMacColDescription)
                                   : (c >= kMacColStep && c < kMacColCount - 1 && c != kMacColTest));
        if (faced) item->setBackground(face);
        if (c == kMacColStep) item->setTextAlignment(Qt::AlignCenter);
        stepGrid_->setItem(gridRow, c, item);
    }
    for (const int c :
         {static_cast<int>(kMacColTest), static_cast<int>(kMacColLibrary), static_cast<int>(kMacColCopy)}) {
        // The code-library and copy buttons replace a read-only step too.
        const bool wanted = shown && row.slotKey >= 0 && (c != kMacColTest || row.hasProtocol || row.rawWave);
        if (!wanted) {
            stepGrid_->removeCellWidget(gridRow, c);
            continue;
        }
        const QString text =
            c == kMacColTest ? toQString(lang(core::msg::kColumnTest)) : QStringLiteral("...");
        auto* b = new QPushButton(text, stepGrid_);
        b->setObjectName(QStringLiteral("cell%1_%2").arg(c).arg(r));
        // The button captures its step number and column, and makes its step current before
        // acting, so the handlers and later actions see the pressed step as current.
        connect(b, &QPushButton::clicked, this, [this, c, r] {
            setCurrentRow(r);
            if (c == kMacColTest)
                pressTest(r);
            else if (c == kMacColLibrary)
                pressLibrary(r);
            else
                pressCopy(r);
        });
        stepGrid_->setCellWidget(gridRow, c, b);
    }
}

void MacroGridWidget::updateActions() {
    // The move and delete buttons follow what the model allows for the current step, including the
    // 0 given when no cell is current.
    const std::int32_t r = currentRow();
    moveUpAction_->setEnabled(model_->canMoveUp(r));
    moveDownAction_->setEnabled(model_->canMoveDown(r));
    deleteAction_->setEnabled(model_->canDelete(r));
    const bool any = !model_->tabs().empty();
    for (QAction* a :
         {copyAction_, cutAction_, pasteAction_, selectAllAction_, readMemoryAction_, writeMemoryAction_,
          wholeCodeAction_, addToMyDatabaseAction_, importAction_, exportAction_, uploadAction_})
        a->setEnabled(any);
    // As on a key grid: a connected programmer, far learning only where it can, and near and far
    // learning exclude each other.
    device::ProgrammerLink& link = devices_.bridge().link();
    // Learning needs macro tabs and a connected programmer; a checked near or far learn button
    // disables the other one, and far learning also needs CanFarLearn.
    const bool base = any && link.Connected();
    learnAction_->setEnabled(base && !farLearnAction_->isChecked());
    farLearnAction_->setEnabled(base && !learnAction_->isChecked() && link.CanFarLearn());
}

void MacroGridWidget::cellEdited(int gridRow, int column) {
    if (filling_) return;
    const std::int32_t r = gridRow + 1;
    // The edit is sent to the model by column. A column with no branch here leaves edit as it was
    // constructed, but the grid is still refilled.
    const std::string text = stepGrid_->item(gridRow, column)->text().toStdString();
    MacroEdit edit;
    if (column == kMacColProtocol)
        edit = model_->setProtocolText(r, text);
    else if (column == kMacColSource)
        edit = model_->setSourceText(r, text);
    else if (column >= kMacColFirstParam)
        edit = model_->setParamText(r, column - kMacColFirstParam + 1, text);
    // Refused texts go back to the step's value; accepted ones may change the parameter columns.
    fillGrid();
    // fillGrid replaces every item, so the edited cell is made current again before any message is
    // shown.
    stepGrid_->setCurrentCell(gridRow, column);
    if (!edit.accepted && edit.messageNumber != 0) {
        std::string message = lang(edit.messageNumber);
        // For a number that is not hexadecimal, the refused text is appended to the message, so
        // the user sees what was typed.
        if (edit.messageNumber == core::msg::kNotHexNumber) message += " " + text;
        showMessage(message, lang(core::msg::kNoticeCaption));
    }
}

void MacroGridWidget::refreshTicks() {
    if (picture_ == nullptr) return;
    // Ticks of the macro kind are cleared first and then set from the model's list, where entry n
    // is macro key n+1; the picture is redrawn once at the end.
    picture_->clearTicks(kMacroKind);
    const std::vector<bool> ticks = model_->keyTicks();
    for (std::size_t n = 0; n < ticks.size(); ++n)
        picture_->setKeyTick(static_cast<std::int32_t>(n + 1), kMacroKind, false, ticks[n]);
    picture_->redraw();
}

void MacroGridWidget::showMessage(const std::string& text, const std::string& caption) {
    prompts_->tell(text, caption, core::forms::MessageKind::Information);
}

bool MacroGridWidget::runSelector(KeySelectorDialog& dialog) {
    return prompts_->runDialog(dialog);
}

std::pair<int, int> MacroGridWidget::selectedRows() const {
    const auto ranges = stepGrid_->selectedRanges();
    // With nothing selected, the current step is used for both ends; that is 0 when no cell is
    // current, which the callers then refuse.
    if (ranges.isEmpty()) return {currentRow(), currentRow()};
    return {ranges.first().topRow() + 1, ranges.first().bottomRow() + 1};
}

void MacroGridWidget::moveUp() {
    const std::int32_t r = currentRow();
    if (!model_->moveUp(r)) return;
    fillGrid();
    // After a move the cursor follows the step to its new position; after a delete it stays on the
    // same step number.
    setCurrentRow(r - 1);
}

void MacroGridWidget::moveDown() {
    const std::int32_t r = currentRow();
    if (!model_->moveDown(r)) return;
    fillGrid();
    setCurrentRow(r + 1);
}

void MacroGridWidget::deleteStep() {
    const std::int32_t r = currentRow();
    if (!model_->deleteStep(r)) return;
    fillGrid();
    setCurrentRow(r);
}

void MacroGridWidget::copySelection() {
    const auto [first, last] = selectedRows();
    if (first < 1) return;
    QApplication::clipboard()->setText(toQString(model_->copyRows(first, last)));
}

void MacroGridWidget::cutSelection() {
    const auto [first, last] = selectedRows();
    std::string text;
    // The clipboard is written only when the model has cut something, and only then is the grid
    // refilled.
    if (first < 1 || !model_->cutRows(first, last, text)) return;
    QApplication::clipboard()->setText(toQString(text));
    fillGrid();
}

void MacroGridWidget::paste() {
    const std::int32_t r = currentRow();
    const QString text = QApplication::clipboard()->text();
    if (r < 1 || text.isEmpty()) return;
    // Clipboard text without a tab counts as one cell. Setting the item's text fires cellChanged
    // while filling_ is clear, so it runs through cellEdited and the model's checks as a typed
    // value would.
    if (!text.contains(QLatin1Char('\t'))) {
        // A single cell goes into the current cell as if typed.
        const int column = stepGrid_->currentColumn();
        if (model_->canEditCell(r, column)) stepGrid_->item(r - 1, column)->setText(text.trimmed());
        return;
    }
    // Text with tabs is pasted as steps from the current one on; the grid is refilled only if the
    // model took at least one step.
    if (model_->paste(r, text.toStdString()) > 0) fillGrid();
    setCurrentRow(r);
}

void MacroGridWidget::pressTest(std::int32_t row) {
    const MacroGridRow& shown = model_->row(row);
    // Test sends go through the code sources for the macro slot and the step's slot key; nothing
    // happens without sources or a key.
    if (sources_ != nullptr && shown.slotKey >= 0) sources_->sendTest(MacroGridModel::kSlot, shown.slotKey);
}

void MacroGridWidget::pressLibrary(std::int32_t row) {
    if (sources_ == nullptr || model_->row(row).slotKey < 0) return;
    // A code is chosen from the sources first, and then one of its keys in the key selector; an
    // empty code, a cancelled dialog or an index past the key list leaves the step as it was.
    const std::optional<ChosenCode> code = sources_->chooseCode();
    if (!code || code->keys.empty()) return;
    KeySelectorDialog selector(context_.core(), this);
    selector.setKeys(code->keys, code->label);
    if (!runSelector(selector)) return;
    const std::optional<std::int32_t> k = selector.chosenIndex();
    if (!k || static_cast<std::size_t>(*k) >= code->keys.size()) return;
    if (model_->replaceStep(row, code->keys[static_cast<std::size_t>(*k)])) fillGrid();
    setCurrentRow(row);
}

void MacroGridWidget::pressCopy(std::int32_t row) {
    if (model_->row(row).slotKey < 0) return;
    KeySelectorDialog selector(context_.core(), this);
    // In copy mode the selector lists the project's slots, and the model copies key j of the
    // chosen slot into the step.
    selector.setCopyMode(context_.project().CurrCodeInfo);
    if (!runSelector(selector)) return;
    const std::optional<std::int32_t> j = selector.chosenIndex();
    if (j && model_->copyFromSlot(row, selector.chosenSlot(), *j)) fillGrid();
    setCurrentRow(row);
}

void MacroGridWidget::storeLearned(const core::CodeKey& key) {
    // With no current cell the code goes to step 1.
    const std::int32_t r = std::max(1, currentRow());
    showStored(r, model_->storeKey(r, key));
}

void MacroGridWidget::onWaveLearned(const device::LearnedSignal& signal) {
    const std::int32_t r = std::max(1, currentRow());
    // The wave is decoded and stored by the model; showStored then moves the cursor on, so
    // learning several waves in turn fills the steps one after another.
    showStored(r, model_->learnWave(r, signal.durations01us, signal.carrierHz, context_.engine(),
                                    context_.core(), context_.reporter()));
}

void MacroGridWidget::toggleLearning(bool on, bool far) {
    QAction* button = far ? farLearnAction_ : learnAction_;
    QAction* other = far ? learnAction_ : farLearnAction_;
    if (!on) {
        // The other button may hold the learning this one handed over to it. Far learning ends
        // without waiting on the programmer, as on a key grid.
        if (!other->isChecked()) endLearning(!far);
        return;
    }
    using Switch = device::LearningSwitch;
    // The start is asked of the learning switch in the chosen mode and may be refused.
    const Switch::Refusal refusal = learning_->start(far ? Switch::Mode::Far : Switch::Mode::Near);
    {
        // On success the other button is unchecked, as near and far learning exclude each other;
        // on refusal this button is unchecked again. The blocker keeps that unchecking from
        // calling toggleLearning again.
        const QSignalBlocker quiet(refusal == Switch::Refusal::None ? other : button);
        (refusal == Switch::Refusal::None ? other : button)->setChecked(false);
    }
    updateActions();
    // A refusal because another learner holds the device is the only one that gives a message; the
    // other refusals just uncheck the button.
    if (refusal == Switch::Refusal::AnotherLearner)
        showMessage(lang(core::msg::kLearningIsOn), lang(core::msg::kNoticeCaption));
}

void MacroGridWidget::endLearning(bool waitForDevice) {
    // Both buttons are unchecked with their signals blocked, so endLearning does not re-enter
    // through toggleLearning.
    for (QAction* button : {learnAction_, farLearnAction_}) {
        const QSignalBlocker quiet(button);
        button->setChecked(false);
    }
    learning_->stop(waitForDevice);
    updateActions();
}

bool MacroGridWidget::learning() const {
    return learning_->on();
}

void MacroGridWidget::showStored(std::int32_t r, bool stored) {
    if (stored)
        fillGrid();
    else
        refreshTicks();
    // The cursor moves to the next step in either case, capped at the last one, so a learned code
    // that was not stored still moves on after the ticks are refreshed.
    setCurrentRow(std::min(r + 1, kMacroStepCount));
}

void MacroGridWidget::chooseWholeCode() {
    if (sources_ == nullptr || model_->tabs().empty()) return;
    const std::optional<MacroSlotCode> code = sources_->chooseWholeCode();
    if (!code) return;
    // The whole code replaces the slot's steps through the model, and the grid is then rebuilt.
    model_->assignWholeCode(*code);
    fillGrid();
}

void MacroGridWidget::importFile() {
    if (model_->tabs().empty()) return;
    const core::forms::FileRequest request{false, QStringLiteral("URC File (*.txt)"), {}};
    const std::optional<std::filesystem::path> file = prompts_->chooseFile(request);
    // A cancelled chooser, or an empty path, does nothing.
    if (!file || file->empty()) return;
    const core::DeviceTextResult result = model_->importFile(*file);
    // The grid is refilled whatever the result. On failure the message gives either the
    // too-many-parameters text or the numeric value of the result.
    fillGrid();
    if (result == core::DeviceTextResult::Ok) return;
    // The slot is left as it was; the message says why.
    const std::string text = result == core::DeviceTextResult::TooManyParams
                                 ? lang(core::msg::kTooManyParameters)
                                 : "File error code: " + std::to_string(static_cast<std::int32_t>(result));
    showMessage(text, lang(core::msg::kNoticeCaption));
}

void MacroGridWidget::exportFile() {
    // The slot-information dialog and the file go as for a key grid's export.
    if (!model_->tabs().empty()) emit codeSourceAction(CodeSourceAction::ExportFile);
}

void MacroGridWidget::selectAll() {
    if (model_->tabs().empty()) return;
    stepGrid_->clearSelection();
    // Selects the step column through the last column on every row, so a copy after Select All
    // takes every step.
    stepGrid_->setRangeSelected(
        QTableWidgetSelectionRange(0, kMacColStep, kMacroStepCount - 1, kMacColCount - 1), true);
}

bool MacroGridWidget::refuseWhileLearning() {
    // True, after a notice, when the code sources report learning in progress; the memory
    // transfers then stop before touching the device.
    if (sources_ == nullptr || !sources_->learningNow()) return false;
    showMessage(lang(core::msg::kLearningIsOn), lang(core::msg::kNoticeCaption));
    return true;
}

void MacroGridWidget::readLearningMemory() {
    if (model_->tabs().empty() || !learningMemory_->canRun() || refuseWhileLearning()) return;
    const core::CoreState& core = context_.core();
    // Reads LearnBlocksPerTab blocks from address 0. On success the model takes the transfer's
    // learn memory, the grid is refilled and the project is marked changed; a failed read leaves
    // the slot untouched.
    if (!learningMemory_->read(0, static_cast<std::uint16_t>(core.LearnBlocksPerTab), link())) return;
    model_->readLearnMemory(context_.transfer().LearnMemory, context_.engine(), core, context_.reporter());
    fillGrid();
    emit projectChanged();
}

void MacroGridWidget::writeLearningMemory() {
    if (model_->tabs().empty() || !learningMemory_->canRun() || refuseWhileLearning()) return;
    const device::LearnImage image = model_->learnImage(context_.engine(), context_.core());
    // An image with no filled blocks is not written; the user is told the page holds no codes.
    if (image.filledBlocks == 0) {
        showMessage(lang(core::msg::kPageHoldsNoCodes), lang(core::msg::kNoticeCaption));
        return;
    }
    learningMemory_->write(image, link());
}

device::ProgrammerLink* MacroGridWidget::link() {
    // Gives null when the session has no device manager; the memory transfers check canRun before
    // using it.
    return devices_.hasManager() ? &devices_.bridge().link() : nullptr;
}

} // namespace ir::main::forms
