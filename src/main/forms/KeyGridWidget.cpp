/*
 * Runs one key grid, upper or lower, over the project's current slot. It owns a KeyGridModel for
 * the rows and a CodeEntryResolver for the code-number entry. It builds the tool panels, the
 * KeyGridTable view, KeyGridLearning and KeyGridTestSend, and connects their signals to its
 * handlers. Slot data moves into the rows through pageToGrid and back through gridToPage. The
 * updating_ flag is raised around programmatic changes so that the entry, combo and row handlers
 * ignore them. Messages and questions go to prompts_ when it is set, and otherwise to a BoxPrompts
 * on this widget.
 */
#include "main/forms/KeyGridWidget.h"

#include "app/AppContext.h"
#include "core/KeyNameStore.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "core/SystemTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/DeviceManager.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"
#include "main/forms/KeyGridDelegate.h"
#include "main/forms/KeyGridTable.h"
#include "main/forms/KeyGridTestSend.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/forms/WorkModeDialog.h"
#include "main/models/CodeNumberShown.h"
#include "main/models/DeviceSession.h"
#include "main/models/FixedCodeSets.h"
#include "main/models/KeyGridPicture.h"
#include "main/models/WorkModeText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace ir::main::forms {

using core::forms::toQString;

using namespace grid;

device::ProgrammerLink& KeyGridWidget::link() {
    return devices_.bridge().link();
}

KeyGridWidget::KeyGridWidget(app::AppContext& context, DeviceSession& devices, GridPlace place,
                             QWidget* parent)
    : QWidget(parent), context_(context), devices_(devices), place_(place),
      model_(std::make_unique<KeyGridModel>(context_.project().CurrCodeInfo, context_.engine().ProtocolLib,
                                            place)) {
    setObjectName(QStringLiteral("frmKeygrid"));
    // The learning memory transfer is parented to this widget and shares the app context.
    learningMemory_ = new controllers::LearningMemoryTransfer(context_, this);
    // The model looks up its texts by number in the current language through this callback.
    model_->setTextSource([this](std::int32_t n) { return core::GetLangMessage(context_.core(), n); });
    // The resolver reads the current project, the protocol library, key names and the factory
    // database. It finds My Database items by id through the lambda.
    resolver_ = std::make_unique<CodeEntryResolver>(
        context_.project().CurrCodeInfo, context_.engine().ProtocolLib, context_.keyNames(),
        context_.factoryDbWithoutWaiting(),
        [this](std::string_view id, core::CodeKeys& keys, std::string& brand, std::string& device,
               std::string& model) {
            return context_.userDatabase().LoadMyDatabaseItemById(id, keys, brand, device, model);
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // The tools must exist before learning_, which holds references to the learn and far-learn
    // actions.
    tools_ = buildKeyGridTools(*this);
    auto tell = [this](const std::string& message, const std::string& caption) {
        showMessage(message, caption);
    };
    learning_ = std::make_unique<KeyGridLearning>(
        context_, devices_, *this, *tools_.learn, *tools_.farLearn,
        [this](const device::LearnedSignal& signal) { onWaveLearned(signal); }, tell);
    // Any change in learning refreshes the actions and tells listeners the near and far states
    // under this grid's tag.
    connect(learning_.get(), &KeyGridLearning::changed, this, [this](bool nearOn, bool farOn) {
        updateActions();
        emit learnStateChanged(tag(), nearOn, farOn);
    });
    testSend_ = new KeyGridTestSend(context_, devices_, tell, this);
    // buildGrid must run before connectTools, because the move and delete actions connect to
    // table_, which buildGrid creates.
    buildGrid();
    connectTools();
    column->addWidget(tools_.toolPanel);
    column->addWidget(tools_.codePanel);
    column->addWidget(keyGrid_, 1);

    // A zero-delay single shot defers the column update to the event loop, so it runs after the
    // model's current change has finished.
    connect(model_.get(), &KeyGridModel::paramColumnsChanged, this,
            [this] { QTimer::singleShot(0, this, &KeyGridWidget::updateParamColumns); });
    connect(model_.get(), &KeyGridModel::slotEdited, this, [this] {
        // Codes edited by hand are asked about again before an entry replaces them.
        resolver_->endSession();
        refreshKeyTicks();
        emit projectChanged();
    });
    // Whoever held learning let go: this grid may learn again.
    connect(&devices_.bridge(), &device::DeviceLinkBridge::learningReleased, this, [this] {
        if (!learning_->switchOn()) setLearnFlags(false, false);
        updateActions();
    });
    // The header starts empty; updating_ keeps codeEntryChanged out of these clears.
    updating_ = true;
    tools_.brandLabel->clear();
    tools_.modelLabel->clear();
    tools_.codeNumberEdit->clear();
    updating_ = false;
    // The grid starts with the editing tools hidden. This also decides whether the combo or the
    // plain code edit is shown.
    setAdminMode(false);
    tools_.modeLabel->setVisible(false);
    updateActions();
}

KeyGridWidget::~KeyGridWidget() {
    // A grid destroyed while learning ends it without waiting for the device.
    if (learning_->switchOn()) endLearning(false);
}

void KeyGridWidget::connectTools() {
    // Clicks on the mode label and focus-out from the code edit are handled in eventFilter.
    tools_.modeLabel->installEventFilter(this);
    tools_.codeNumberEdit->installEventFilter(this);
    const std::pair<QAction*, CodeSourceAction> sourceActions[] = {
        {tools_.codeLibrary, CodeSourceAction::WholeCodeSet},
        {tools_.addToMyDatabase, CodeSourceAction::AddToMyDatabase},
        {tools_.importFile, CodeSourceAction::ImportFile},
        {tools_.exportFile, CodeSourceAction::ExportFile},
        {tools_.upload, CodeSourceAction::Upload}};
    for (const auto& [button, kind] : sourceActions) {
        // The kind is copied into a plain variable because a lambda cannot capture a structured
        // binding before C++20.
        const CodeSourceAction action = kind;
        connect(button, &QAction::triggered, this, [this, action] { emit codeSourceAction(action); });
    }
    // Using table_ as the context ties these connections to the table's lifetime.
    connect(tools_.moveUp, &QAction::triggered, table_, [this] { table_->moveRow(-1); });
    connect(tools_.moveDown, &QAction::triggered, table_, [this] { table_->moveRow(1); });
    connect(tools_.deleteRow, &QAction::triggered, table_, &KeyGridTable::deleteRow);
    connect(tools_.rearrange, &QAction::triggered, this, &KeyGridWidget::rearrange);
    // toggle is passed whether a test send is in progress at that moment.
    connect(tools_.learn, &QAction::triggered, this, [this] { learning_->toggle(false, testSending()); });
    connect(tools_.farLearn, &QAction::triggered, this, [this] { learning_->toggle(true, testSending()); });
    connect(tools_.readMemory, &QAction::triggered, this, &KeyGridWidget::readLearningMemory);
    connect(tools_.writeMemory, &QAction::triggered, this, &KeyGridWidget::writeLearningMemory);
    connect(tools_.hideTools, &QAction::triggered, this, [this] { setAdminMode(false); });
    connect(tools_.showTools, &QAction::triggered, this, [this] { setAdminMode(true); });

    // textEdited fires only for the user's own typing, never for setText. codeDirty_ therefore
    // marks typed text, and the entry is tried uncommitted at every keystroke.
    connect(tools_.codeNumberEdit, &QLineEdit::textEdited, this, [this] {
        codeDirty_ = true;
        codeEntryChanged(false);
    });
    connect(tools_.codeNumberEdit, &QLineEdit::returnPressed, this, [this] { codeEntryChanged(true); });
    // activated fires only when the user picks an item, not for setCurrentIndex.
    connect(tools_.fixedSetCombo, &QComboBox::activated, this, &KeyGridWidget::fixedSetChosen);
}

void KeyGridWidget::buildGrid() {
    // Cell edits that the model refuses are shown under the notice caption.
    table_ = new KeyGridTable(*model_, *this, [this](const GridMessage& refusal) {
        showMessage(text(refusal), text(core::msg::kNoticeCaption));
    });
    keyGrid_ = table_->view();
    connect(table_->delegate(), &KeyGridDelegate::buttonClicked, this, &KeyGridWidget::onButtonClicked);
    connect(keyGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { onRowChanged(); });
    // Cells changed by cut or paste are written back to the project, and the picture ticks are
    // redrawn.
    connect(table_, &KeyGridTable::cellsPasted, this, [this] {
        gridToPage();
        refreshKeyTicks();
    });
}

std::string KeyGridWidget::text(std::int32_t n) const {
    return core::GetLangMessage(context_.core(), n);
}

std::string KeyGridWidget::text(const GridMessage& message) const {
    // With no argument the message is plain text; otherwise the argument is substituted in. Either
    // way the suffix is joined after it.
    const std::string head = message.arg.empty()
                                 ? text(message.text)
                                 : core::GetLangMessage(context_.core(), message.text, {message.arg});
    return joinMessage(head, message.suffix);
}

void KeyGridWidget::showMessage(const std::string& message, const std::string& caption) {
    // Every message shown here uses the Warning kind.
    if (prompts_ != nullptr)
        prompts_->tell(message, caption, core::forms::MessageKind::Warning);
    else
        core::forms::BoxPrompts(context_.core(), this)
            .tell(message, caption, core::forms::MessageKind::Warning);
}

bool KeyGridWidget::ask(const std::string& question, const std::string& caption) {
    if (prompts_ != nullptr) return prompts_->askYesNo(question, caption);
    return core::forms::BoxPrompts(context_.core(), this).askYesNo(question, caption);
}

// ---- showing the slot

void KeyGridWidget::pageToGrid() {
    // The row is remembered before the reload and clamped into the new range. With 5 rows, row 7
    // becomes 4, and -1 becomes 0.
    const int row = currentRow();
    // The flag stops onRowChanged from moving the picture while the model rebuilds its rows.
    updating_ = true;
    model_->pageToGrid();
    updating_ = false;
    updateParamColumns();
    // This is skipped on an empty grid, because std::clamp with an upper bound of -1 would have
    // its bounds reversed.
    if (model_->rowCount() > 0) setCurrentRow(std::clamp(row, 0, model_->rowCount() - 1));
    refreshKeyTicks();
    showWorkModeLabel();
    updateActions();
}

bool KeyGridWidget::gridToPage() {
    // A grid put aside (the learning grid behind the macro grid) still holds rows of a slot that
    // others edit meanwhile: writing them back would undo those edits.
    if (isHidden()) return true;
    // A returned message means the rows were refused. Returning false lets callers such as
    // writeLearningMemory stop.
    if (const auto message = model_->gridToPage()) {
        showMessage(text(*message), text(core::msg::kNoticeCaption));
        return false;
    }
    return true;
}

void KeyGridWidget::refreshHeader() {
    const core::Project& p = context_.project().CurrCodeInfo;
    // An index that is not a slot leaves the header unchanged.
    if (!core::IsSlotIndex(slot())) return;
    const auto s = static_cast<std::size_t>(slot());
    setHeader(toQString(p.CodeNumber[s]).trimmed(), toQString(p.Brand[s]), toQString(p.Model[s]));
    // Showing the slot's own code resets the code colour to green.
    setCodeColour(false);
}

void KeyGridWidget::reloadPage() {
    refreshHeader();
    pageToGrid();
}

void KeyGridWidget::setGridTitle(const QString& name) {
    // The title gets a leading space, and the name is turned into the program's own word for it.
    tools_.title->setText(QStringLiteral(" ") +
                          toQString(core::SystemText(context_.core(), name.toStdString())));
}

void KeyGridWidget::setAdminMode(bool on) {
    adminMode_ = on;
    // These editing actions follow on. Code library and Import are never hidden here.
    for (QAction* a :
         {tools_.addToMyDatabase, tools_.exportFile, tools_.moveUp, tools_.moveDown, tools_.deleteRow,
          tools_.rearrange, tools_.learn, tools_.farLearn, tools_.upload, tools_.hideTools})
        a->setVisible(on);
    for (QAction* a : tools_.spacers)
        a->setVisible(on);
    // Reading and writing learning memory are offered only on the lower grid.
    tools_.readMemory->setVisible(on && place_ == GridPlace::Lower);
    tools_.writeMemory->setVisible(on && place_ == GridPlace::Lower);
    // Show tools appears exactly when Hide tools does not.
    tools_.showTools->setVisible(!on);
    const core::Project& p = context_.project().CurrCodeInfo;
    // Only the upper grid of a project with fixed codes asks the model data which sets it holds.
    // Otherwise every set counts as not held, which hides the combo.
    const std::vector<bool> held =
        p.FixedCodeCount > 0 && place_ == GridPlace::Upper
            ? heldFixedSets(context_.models(), p.ModelId, kFixedSetCodeNumbers.size(),
                            context_.engine().ProtocolLib)
            : std::vector<bool>(kFixedSetCodeNumbers.size(), false);
    const bool fixedSets = std::find(held.begin(), held.end(), true) != held.end();
    // Items for sets the model does not hold are disabled. qobject_cast and the null check skip
    // any model or row that is not a standard item.
    if (auto* items = qobject_cast<QStandardItemModel*>(tools_.fixedSetCombo->model()))
        for (std::size_t i = 0; i < held.size(); ++i)
            if (QStandardItem* item = items->item(static_cast<int>(i))) item->setEnabled(held[i]);
    // The combo takes the code edit's place whenever at least one set is held.
    tools_.fixedSetCombo->setVisible(fixedSets);
    tools_.codeNumberEdit->setVisible(!fixedSets);
}

void KeyGridWidget::translateGrid() {
    core::forms::translateForm(this, context_.core());
    model_->retranslate();
    // The set names are set onto the combo items by matching index.
    for (std::size_t i = 0; i < kFixedSetTexts.size(); ++i)
        tools_.fixedSetCombo->setItemText(static_cast<int>(i), toQString(text(kFixedSetTexts[i])));
    // Columns are refitted because the translated header texts change their widths.
    table_->fitColumns();
    showWorkModeLabel();
    // The slot's brand again, where it is one of the program's own words ("Learned").
    if (core::IsSlotIndex(slot()) && !codeDirty_)
        tools_.brandLabel->setText(toQString(core::SystemText(
            context_.core(), context_.project().CurrCodeInfo.Brand[static_cast<std::size_t>(slot())])));
}

void KeyGridWidget::updateParamColumns() {
    table_->updateParamColumns();
}

void KeyGridWidget::setLearnFlags(bool nearOn, bool farOn) {
    learning_->setPeer(nearOn, farOn);
    updateActions();
}

void KeyGridWidget::setHeader(const QString& code, const QString& brand, const QString& modelName) {
    // The flag keeps the entry and combo handlers out of these programmatic changes.
    updating_ = true;
    const std::string stored = code.toStdString();
    tools_.codeNumberEdit->setText(toQString(shownCodeNumber(stored)));
    // fixedSetIndex is negative when the stored code is not a set name. The combo then shows the
    // code number as its edit text instead.
    tools_.fixedSetCombo->setCurrentIndex(fixedSetIndex(stored));
    if (tools_.fixedSetCombo->currentIndex() < 0)
        tools_.fixedSetCombo->setEditText(toQString(shownCodeNumber(stored)));
    tools_.brandLabel->setText(toQString(core::SystemText(context_.core(), brand.toStdString())));
    tools_.modelLabel->setText(modelName);
    updating_ = false;
    // The header now shows the slot as stored, so nothing typed is pending, and the resolver's
    // session is ended.
    codeDirty_ = false;
    resolver_->endSession();
}

void KeyGridWidget::refreshKeyTicks() {
    // A grid with no picture attached has no ticks to refresh.
    if (picture_ == nullptr) return;
    RemotePictureModel& picture = picture_->model();
    // Only the tick kind of this grid's place is cleared before its ticks are set again.
    picture.clearTicks(tickKind(place_));
    for (const KeyTick& tick : gridKeyTicks(context_.project().CurrCodeInfo, slot(), place_))
        picture.setKeyTick(tick.keyIdx, tick.kind, tick.shiftLayer, tick.assigned);
    picture_->redraw();
}

void KeyGridWidget::loadFixedCodeSet(std::int64_t modelId, std::int32_t set, std::int32_t filter) {
    applyFixedCodeSet(readModelDefaultKeys(context_.models(), modelId, set, context_.engine().ProtocolLib),
                      set, filter);
}

void KeyGridWidget::applyFixedCodeSet(const core::CodeKeys& keys, std::int32_t set, std::int32_t filter) {
    // The slot keeps the set's own name; the combo shows it in the current language.
    const std::string_view item = set >= 0 && set < static_cast<std::int32_t>(kFixedSetCodeNumbers.size())
                                      ? kFixedSetCodeNumbers[static_cast<std::size_t>(set)]
                                      : std::string_view();
    main::loadFixedCodeSet(context_.project().CurrCodeInfo, keys, filter, item,
                           context_.engine().ProtocolLib);
}

void KeyGridWidget::fixedSetChosen(int index) {
    // Programmatic changes and the "no item" index of -1 are ignored.
    if (updating_ || index < 0) return;
    // A fixed set replaces slot 0's codes: hand-edited ones only when the user agrees.
    const core::Project& p = context_.project().CurrCodeInfo;
    // The question is asked only when slot 0 was edited by hand and still holds keys.
    if (p.SlotState[0] == core::kSlotEdited && core::CountSlotKeys(p, 0) > 0 &&
        !ask(text(core::msg::kReplaceEditedPage), text(core::msg::kInformationCaption)))
        return;
    // A set the model's data does not fill would only empty the page.
    const core::CodeKeys keys =
        readModelDefaultKeys(context_.models(), p.ModelId, index, context_.engine().ProtocolLib);
    if (keys.empty()) {
        showMessage(text(core::msg::kFixedSetEmpty), text(core::msg::kInformationCaption));
        // refreshHeader puts the combo back to what the slot actually stores.
        refreshHeader();
        return;
    }
    applyFixedCodeSet(keys, index, kFixedSetCodeKeys);
    refreshHeader();
    pageToGrid();
    emit projectChanged();
}

// ---- the code-number entry

void KeyGridWidget::typeCode(const QString& typed) {
    // setText does not emit textEdited, so this marks the text dirty and runs the entry itself, as
    // typing would.
    tools_.codeNumberEdit->setText(typed);
    codeDirty_ = true;
    codeEntryChanged(false);
}

void KeyGridWidget::commitCode() {
    codeEntryChanged(true);
}

QString KeyGridWidget::codeText() const {
    return tools_.codeNumberEdit->text();
}

QString KeyGridWidget::brandLabel() const {
    return tools_.brandLabel->text();
}

void KeyGridWidget::setCodeColour(bool red) {
    // Setting a style sheet re-polishes the widget even when it is the same one: a grid reload
    // would pay for it twice on every model switch.
    if (codeColourSet_ && codeRed_ == red) return;
    // codeColourSet_ starts false, so the first call always applies a style.
    codeColourSet_ = true;
    codeRed_ = red;
    const QString style =
        red ? QStringLiteral("color: rgb(255, 0, 0);") : QStringLiteral("color: rgb(0, 128, 0);");
    tools_.codeNumberEdit->setStyleSheet(style);
    tools_.fixedSetCombo->setStyleSheet(style);
}

void KeyGridWidget::codeEntryChanged(bool committed) {
    // The entry is ignored during programmatic changes and on a grid with no rows.
    if (updating_ || model_->rowCount() == 0) return;
    const CodeLookup lookup = resolver_->resolve(tools_.codeNumberEdit->text().toStdString());
    // The resolver decides whether replacing the page needs a question. Saying no clears the edit
    // without applying anything.
    if (resolver_->needsQuestion(slot(), lookup, committed)) {
        if (!ask(text(core::msg::kReplaceEditedPage), text(core::msg::kInformationCaption))) {
            updating_ = true;
            // Clearing under updating_ keeps this clear from re-entering the entry.
            tools_.codeNumberEdit->clear();
            updating_ = false;
            return;
        }
        resolver_->confirmSession();
    }
    // out reports an error text, the names of keys not placed, the colour, and whether the slot or
    // all slots changed.
    const CodeEntryOutcome out = resolver_->apply(slot(), lookup, committed);
    if (!out.error.empty()) showMessage(out.error, "Error");
    // Said once, when the entry is done, not at every keystroke that finds a set.
    if (committed && !out.notPlaced.empty()) {
        std::string names;
        for (const std::string& name : out.notPlaced)
            names += (names.empty() ? "" : ", ") + name;
        showMessage(core::GetLangMessage(context_.core(), core::msg::kKeysNotPlacedOnLearning, {names}),
                    text(core::msg::kInformationCaption));
    }
    setCodeColour(out.red);
    if (out.slotChanged) {
        // The header is rewritten only for a found code or an all-slot change. A found code shows
        // the lookup text; an all-slot change shows the slot's stored code number.
        if (lookup.kind == CodeEntryKind::Found || out.allSlots) {
            setHeader(
                toQString(lookup.kind == CodeEntryKind::Found
                              ? lookup.text
                              : context_.project().CurrCodeInfo.CodeNumber[static_cast<std::size_t>(slot())]),
                toQString(out.brandLabel), toQString(out.modelLabel));
            if (!committed) resolver_->confirmSession();
            codeDirty_ = false;
        }
        pageToGrid();
        emit projectChanged();
        // The other grid is told to refresh, since all slots changed.
        if (out.allSlots) emit refreshPeer(slot());
    }
    // Otherwise the brand label shows the outcome's brand text, and the model label is emptied.
    if (lookup.kind != CodeEntryKind::Found && !out.allSlots) {
        tools_.brandLabel->setText(toQString(out.brandLabel));
        tools_.modelLabel->clear();
    }
    // A committed entry ends the session and clears the dirty mark.
    if (committed) {
        resolver_->endSession();
        codeDirty_ = false;
    }
}

// ---- rows and the picture

int KeyGridWidget::currentRow() const {
    return table_->currentRow();
}

void KeyGridWidget::setCurrentRow(int row) {
    table_->setCurrentRow(row);
}

void KeyGridWidget::onRowChanged() {
    const int row = currentRow();
    updateActions();
    // The actions are refreshed even when no row is current, that is, at -1.
    if (row < 0) return;
    emit currentRowChanged(row);
    // While updating_ is set, or with no picture, the row changes without selecting a key.
    if (updating_ || picture_ == nullptr) return;
    const PictureSelection pick = selectionForRow(context_.project().CurrCodeInfo, place_,
                                                  model_->rowKeys()[static_cast<std::size_t>(row)]);
    // The shift layer is set first, so that selectKey picks the key within that layer.
    if (pick.shiftLayer) picture_->model().setShiftState(*pick.shiftLayer);
    picture_->model().selectKey(pick.kind, pick.keyIdx);
    picture_->redraw();
}

void KeyGridWidget::rearrange() {
    model_->rearrange(context_.keyNames());
    pageToGrid();
}

bool KeyGridWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tools_.modeLabel && event->type() == QEvent::MouseButtonRelease) {
        openWorkMode();
        // The release is consumed, so the label does nothing else with it.
        return true;
    }
    // Leaving the entry commits only what was typed since the last code was placed.
    if (watched == tools_.codeNumberEdit && event->type() == QEvent::FocusOut && !updating_) {
        // Focus-out commits only when something was typed, but it ends the session either way. The
        // event still goes on to the base filter.
        if (codeDirty_) codeEntryChanged(true);
        resolver_->endSession();
    }
    return QWidget::eventFilter(watched, event);
}

void KeyGridWidget::updateActions() {
    const int row = currentRow();
    const bool rows = model_->rowCount() > 0;
    tools_.codeNumberEdit->setEnabled(rows);
    tools_.fixedSetCombo->setEnabled(rows);
    // The model decides the move and delete actions from the row, which may be -1.
    tools_.moveUp->setEnabled(model_->canMoveUp(row));
    tools_.moveDown->setEnabled(model_->canMoveDown(row));
    tools_.deleteRow->setEnabled(model_->canDelete(row));
    tools_.rearrange->setEnabled(rows);
    const bool hasSlots = context_.project().CurrCodeInfo.SlotCount > 0;
    learning_->updateButtons(rows, hasSlots);
    // The learning memory actions need both slots in the project and rows in the grid.
    tools_.readMemory->setEnabled(hasSlots && rows);
    tools_.writeMemory->setEnabled(hasSlots && rows);
}

// ---- learning

void KeyGridWidget::endLearning(bool waitForDevice) {
    // The other grid hears of it too, through the claim's release.
    learning_->end(waitForDevice);
}

void KeyGridWidget::onWaveLearned(const device::LearnedSignal& signal) {
    // A learned wave is dropped when there are no rows or no current row.
    if (model_->rowCount() == 0 || currentRow() < 0) return;
    const KeyGridModel::LearnedStore stored =
        model_->learnWave(currentRow(), signal.durations01us, signal.carrierHz, context_.engine(),
                          context_.core(), context_.reporter());
    const int next = stored.next;
    // A negative next leaves the header and the current row untouched.
    if (next < 0) return;
    const auto s = static_cast<std::size_t>(slot());
    // The code number is cleared, while the brand and model are kept as the slot stores them.
    setHeader(QString(), toQString(context_.project().CurrCodeInfo.Brand[s]),
              toQString(context_.project().CurrCodeInfo.Model[s]));
    // A recognised code moves on without the picture following; a raw one lets it follow.
    updating_ = stored.recognised;
    setCurrentRow(next);
    updating_ = false;
    // A learned wave can change which parameter columns are needed, and the key ticks too.
    updateParamColumns();
    refreshKeyTicks();
}

// ---- test send

void KeyGridWidget::onButtonClicked(int row, int column) {
    if (column == kTest) {
        testSend(row);
        return;
    }
    emit rowSourceButton(row, column);
}

void KeyGridWidget::testSend(int row) {
    // No test send is made while learning is on.
    if (learning_->refuse()) return;
    if (row < 0 || row >= model_->rowCount() || !testSend_->canSend()) return;
    // The grid's rows are written back first so that the key is sent as the grid shows it. A
    // refusal does not stop the send.
    gridToPage();
    testSend_->send(slot(), model_->rowKeys()[static_cast<std::size_t>(row)]);
}

// Unlike testSend, this does not write the grid back; the key is sent as the project already
// stores it.
void KeyGridWidget::testSendKey(std::int32_t slot, std::int32_t k) {
    if (learning_->refuse() || !testSend_->canSend()) return;
    testSend_->send(slot, k);
}

bool KeyGridWidget::testSending() const {
    return testSend_->sending();
}

// ---- learning memory and work mode

void KeyGridWidget::readLearningMemory() {
    if (learning_->refuse() || !learningMemory_->canRun() || !core::IsSlotIndex(slot())) return;
    if (!learningMemory_->readSlot(slot(), &link())) return;
    // After reading, the code number reads "file" and the brand and model are emptied.
    setHeader(QStringLiteral("file"), QString(), QString());
    pageToGrid();
    emit projectChanged();
}

void KeyGridWidget::writeLearningMemory() {
    // Writing needs the rows written back first; if they are refused, nothing is written.
    if (learning_->refuse() || !learningMemory_->canRun() || !gridToPage()) return;
    switch (learningMemory_->writeSlot(slot(), &link())) {
    case controllers::LearningMemoryTransfer::Written::NothingToWrite:
        showMessage(text(core::msg::kPageHoldsNoCodes), text(core::msg::kNoticeCaption));
        break;
    case controllers::LearningMemoryTransfer::Written::Done:
        showWorkModeLabel();
        break;
    case controllers::LearningMemoryTransfer::Written::Failed:
        // Nothing more is done here when the write fails.
        break;
    }
}

void KeyGridWidget::showWorkModeLabel() {
    // Only odd slots show a work mode, and each pair of slots shares one tab. For example, slot 3
    // uses tab 1, and slot 2 hides the label.
    const bool shown = slot() % 2 == 1;
    tools_.modeLabel->setVisible(shown);
    if (!shown) return;
    const auto mode =
        workModeOfTab(context_.project().CurrCodeInfo, context_.transfer().DeviceBlockModes, slot() / 2);
    tools_.modeLabel->setText(toQString(text(workModeTextNumber(mode))));
}

QString KeyGridWidget::workModeText() const {
    return tools_.modeLabel->text();
}

bool KeyGridWidget::workModeShown() const {
    // isHidden answers for the label itself, even while the grid around it is not on screen.
    return !tools_.modeLabel->isHidden();
}

void KeyGridWidget::openWorkMode() {
    if (learning_->refuse()) return;
    WorkModeDialog dialog(context_.project().CurrCodeInfo, context_.transfer(), link(), slot(),
                          learningMemory_->runner(), this);
    if (prompts_ != nullptr)
        prompts_->runDialog(dialog);
    else
        core::forms::BoxPrompts(context_.core(), this).runDialog(dialog);
    // The dialog may have changed the mode, so the label is read again.
    showWorkModeLabel();
}

void KeyGridWidget::showStoredCodes(bool header) {
    // With header true, the header is reloaded as well as the rows; otherwise only the rows are.
    if (header)
        reloadPage();
    else
        pageToGrid();
    refreshKeyTicks();
}

} // namespace ir::main::forms
