#include "main/forms/KeyGridWidget.h"

#include "app/AppContext.h"
#include "core/DecodeRetries.h"
#include "core/KeyNameStore.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "core/SystemTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "core/forms/WaitDialog.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/forms/LearningSwitch.h"
#include "device/link/DeviceManager.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"
#include "main/controllers/KeyTestSender.h"
#include "main/forms/KeyGridDelegate.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/forms/WorkModeDialog.h"
#include "main/models/CodeNumberShown.h"
#include "main/models/DeviceSession.h"
#include "main/models/FixedCodeSets.h"
#include "main/models/KeyGridPicture.h"
#include "main/models/WorkModeText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ir::main::forms {

using core::forms::toQString;

using namespace grid;

namespace {

constexpr int kRowHeight = 21;

template <typename W> W* make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QAction* action(QObject* owner, const char* name, const char* caption, QStyle::StandardPixmap icon) {
    auto* a = new QAction(QLatin1String(caption), owner);
    a->setObjectName(QLatin1String(name));
    a->setIcon(QApplication::style()->standardIcon(icon));
    return a;
}

} // namespace

device::ProgrammerLink& KeyGridWidget::link() {
    return devices_.bridge().link();
}

KeyGridWidget::KeyGridWidget(app::AppContext& context, DeviceSession& devices, GridPlace place,
                             QWidget* parent)
    : QWidget(parent), context_(context), devices_(devices), place_(place),
      model_(std::make_unique<KeyGridModel>(context_.project().CurrCodeInfo, context_.engine().ProtocolLib,
                                            place)) {
    setObjectName(QStringLiteral("frmKeygrid"));
    learningMemory_ = new controllers::LearningMemoryTransfer(context_, this);
    model_->setTextSource([this](std::int32_t n) { return core::GetLangMessage(context_.core(), n); });
    resolver_ = std::make_unique<CodeEntryResolver>(
        context_.project().CurrCodeInfo, context_.engine().ProtocolLib, context_.keyNames(),
        context_.factoryDb(),
        [this](std::string_view id, core::CodeKeys& keys, std::string& brand, std::string& device,
               std::string& model) {
            return context_.userDatabase().LoadMyDatabaseItemById(id, keys, brand, device, model);
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    buildToolbar();
    buildHeader();
    buildGrid();
    buildMenu();
    column->addWidget(toolPanel_);
    column->addWidget(codePanel_);
    column->addWidget(keyGrid_, 1);

    connect(model_.get(), &KeyGridModel::paramColumnsChanged, this,
            [this] { QTimer::singleShot(0, this, &KeyGridWidget::updateParamColumns); });
    connect(model_.get(), &KeyGridModel::slotEdited, this, [this] {
        // Codes edited by hand are asked about again before an entry replaces them.
        resolver_->endSession();
        refreshKeyTicks();
        emit projectChanged();
    });
    learning_ = std::make_unique<device::LearningSwitch>(
        devices_.bridge(), context_.core(), this,
        [this](const device::LearnedSignal& signal) { onWaveLearned(signal); });
    // Whoever held learning let go: this grid may learn again.
    connect(&devices_.bridge(), &device::DeviceLinkBridge::learningReleased, this, [this] {
        if (!learning_->on()) setLearnFlags(false, false);
        updateActions();
    });
    updating_ = true;
    brandLabel_->clear();
    modelLabel_->clear();
    codeNumberEdit_->clear();
    updating_ = false;
    setAdminMode(false);
    modeLabel_->setVisible(false);
    updateActions();
}

KeyGridWidget::~KeyGridWidget() {
    if (learning_->on()) endLearning(false);
    // A send still on its way reports to nobody now: its wait window goes with the grid.
    if (testSending()) core::forms::hideWaitMessage();
}

void KeyGridWidget::buildToolbar() {
    toolPanel_ = make<QWidget>(this, "Panel1");
    auto* row = new QHBoxLayout(toolPanel_);
    row->setContentsMargins(2, 0, 2, 0);
    titleLabel_ = make<QLabel>(toolPanel_, "Panel3");
    QFont bold = titleLabel_->font();
    bold.setBold(true);
    titleLabel_->setFont(bold);
    titleLabel_->setMinimumWidth(50);
    titleLabel_->setTextFormat(Qt::PlainText);
    toolBar_ = make<QToolBar>(toolPanel_, "RzToolbar1");
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    modeLabel_ = make<QLabel>(toolPanel_, "pnlMode");
    modeLabel_->setCursor(Qt::PointingHandCursor);
    modeLabel_->installEventFilter(this);

    codeLibraryAction_ = action(this, "ToolButtonW", "Code library", QStyle::SP_FileDialogContentsView);
    addToMyDatabaseAction_ = action(this, "actvSaveBase", "Add to my database", QStyle::SP_DialogSaveButton);
    importAction_ = action(this, "actvOpenRawFile", "Import", QStyle::SP_DialogOpenButton);
    exportAction_ = action(this, "actvSaveRawFile", "Export", QStyle::SP_DriveFDIcon);
    actMoveUp = action(this, "actMoveUp", "Move up", QStyle::SP_ArrowUp);
    actMoveDown = action(this, "actMoveDown", "Move down", QStyle::SP_ArrowDown);
    actMoveDel = action(this, "actMoveDel", "Delete", QStyle::SP_TrashIcon);
    actRegrange = action(this, "actRegrange", "Rearrange", QStyle::SP_BrowserReload);
    actLearned = action(this, "actLearned", "Learn", QStyle::SP_MediaPlay);
    actFarLearn = action(this, "actFarLearn", "Far learn", QStyle::SP_MediaSeekForward);
    actnRead = action(this, "actnRead", "Read learning memory", QStyle::SP_ArrowLeft);
    actWrite = action(this, "actWrite", "Write learning memory", QStyle::SP_ArrowRight);
    actUpload = action(this, "actUpload", "Upload", QStyle::SP_ComputerIcon);
    hideToolsAction_ =
        action(this, "RzToolButton9", "Hide the editing tools", QStyle::SP_TitleBarShadeButton);
    showToolsAction_ =
        action(this, "RzToolButton10", "Show the editing tools", QStyle::SP_TitleBarUnshadeButton);
    actLearned->setCheckable(true);
    actFarLearn->setCheckable(true);

    toolBar_->addAction(codeLibraryAction_);
    toolBar_->addAction(addToMyDatabaseAction_);
    toolBar_->addAction(importAction_);
    toolBar_->addAction(exportAction_);
    spacers_.push_back(toolBar_->addSeparator());
    for (QAction* a : {actMoveUp, actMoveDown, actMoveDel, actRegrange})
        toolBar_->addAction(a);
    spacers_.push_back(toolBar_->addSeparator());
    for (QAction* a :
         {actLearned, actFarLearn, actnRead, actWrite, actUpload, hideToolsAction_, showToolsAction_})
        toolBar_->addAction(a);

    const std::pair<QAction*, CodeSourceAction> sourceActions[] = {
        {codeLibraryAction_, CodeSourceAction::WholeCodeSet},
        {addToMyDatabaseAction_, CodeSourceAction::AddToMyDatabase},
        {importAction_, CodeSourceAction::ImportFile},
        {exportAction_, CodeSourceAction::ExportFile},
        {actUpload, CodeSourceAction::Upload}};
    for (const auto& [button, kind] : sourceActions) {
        const CodeSourceAction action = kind;
        connect(button, &QAction::triggered, this, [this, action] { emit codeSourceAction(action); });
    }
    connect(actMoveUp, &QAction::triggered, this, [this] { moveRow(-1); });
    connect(actMoveDown, &QAction::triggered, this, [this] { moveRow(1); });
    connect(actMoveDel, &QAction::triggered, this, &KeyGridWidget::deleteRow);
    connect(actRegrange, &QAction::triggered, this, &KeyGridWidget::rearrange);
    connect(actLearned, &QAction::triggered, this, [this] { toggleLearning(false); });
    connect(actFarLearn, &QAction::triggered, this, [this] { toggleLearning(true); });
    connect(actnRead, &QAction::triggered, this, &KeyGridWidget::readLearningMemory);
    connect(actWrite, &QAction::triggered, this, &KeyGridWidget::writeLearningMemory);
    connect(hideToolsAction_, &QAction::triggered, this, [this] { setAdminMode(false); });
    connect(showToolsAction_, &QAction::triggered, this, [this] { setAdminMode(true); });

    row->addWidget(titleLabel_);
    row->addWidget(toolBar_, 1);
    row->addWidget(modeLabel_);
}

void KeyGridWidget::buildHeader() {
    codePanel_ = make<QWidget>(this, "Panel2");
    auto* row = new QHBoxLayout(codePanel_);
    row->setContentsMargins(4, 1, 4, 1);
    codeNumberCaption_ = make<QLabel>(codePanel_, "Label1");
    codeNumberCaption_->setText(QStringLiteral("Code No.:"));
    codeNumberEdit_ = make<QLineEdit>(codePanel_, "Edit1");
    codeNumberEdit_->setFixedWidth(90);
    codeNumberEdit_->installEventFilter(this);
    fixedSetCombo_ = make<QComboBox>(codePanel_, "cmbGD");
    for (const std::string_view stored : kFixedSetCodeNumbers)
        fixedSetCombo_->addItem(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())));
    // The combo shows the slot's code number too when no fixed set is on it; only the list chooses.
    fixedSetCombo_->setEditable(true);
    fixedSetCombo_->lineEdit()->setReadOnly(true);
    fixedSetCombo_->setInsertPolicy(QComboBox::NoInsert);
    fixedSetCombo_->setCurrentIndex(-1);
    // As wide as the longest set name of the language shown.
    fixedSetCombo_->setMinimumWidth(90);
    fixedSetCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fixedSetCombo_->setVisible(false);
    brandCaption_ = make<QLabel>(codePanel_, "Label2");
    brandCaption_->setText(QStringLiteral("Brand:"));
    brandLabel_ = make<QLabel>(codePanel_, "labPP");
    brandLabel_->setMinimumWidth(100);
    modelCaption_ = make<QLabel>(codePanel_, "Label3");
    modelCaption_->setText(QStringLiteral("Model:"));
    modelLabel_ = make<QLabel>(codePanel_, "labxh");
    modelLabel_->setMinimumWidth(100);
    // Brand and model come from files, the web service and the user: shown as they are.
    for (QLabel* label : {brandLabel_, modelLabel_})
        label->setTextFormat(Qt::PlainText);
    for (QWidget* w : std::initializer_list<QWidget*>{codeNumberCaption_, codeNumberEdit_, fixedSetCombo_,
                                                      brandCaption_, brandLabel_, modelCaption_, modelLabel_})
        row->addWidget(w);
    row->addStretch(1);
    connect(codeNumberEdit_, &QLineEdit::textEdited, this, [this] {
        codeDirty_ = true;
        codeEntryChanged(false);
    });
    connect(codeNumberEdit_, &QLineEdit::returnPressed, this, [this] { codeEntryChanged(true); });
    connect(fixedSetCombo_, &QComboBox::activated, this, &KeyGridWidget::fixedSetChosen);
}

void KeyGridWidget::buildGrid() {
    keyGrid_ = make<QTableView>(this, "MyGrid");
    keyGrid_->setModel(model_.get());
    delegate_ = new KeyGridDelegate(keyGrid_);
    keyGrid_->setItemDelegate(delegate_);
    keyGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    keyGrid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    keyGrid_->verticalHeader()->setVisible(false);
    keyGrid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    keyGrid_->horizontalHeader()->setHighlightSections(false);
    fitColumns();
    keyGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    keyGrid_->installEventFilter(this);
    keyGrid_->viewport()->installEventFilter(this);
    connect(delegate_, &KeyGridDelegate::buttonClicked, this, &KeyGridWidget::onButtonClicked);
    connect(delegate_, &KeyGridDelegate::editRefused, this, &KeyGridWidget::onEditRefused);
    connect(keyGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { onRowChanged(); });
    connect(keyGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!editorOpen()) gridMenu_->popup(keyGrid_->viewport()->mapToGlobal(at));
    });
}

void KeyGridWidget::buildMenu() {
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      void (KeyGridWidget::*slot)()) {
        auto* a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        keyGrid_->addAction(a);
        gridMenu_->addAction(a);
        return a;
    };
    add("EditCopy1", "Copy", QKeySequence::Copy, &KeyGridWidget::copySelection);
    add("EditPaste1", "Paste", QKeySequence::Paste, &KeyGridWidget::paste);
    add("EditCut1", "Cut", QKeySequence::Cut, &KeyGridWidget::cutSelection);
    gridMenu_->addSeparator();
    add("EditSelectAll1", "Select All", QKeySequence(QStringLiteral("Ctrl+A")), &KeyGridWidget::selectAll);
}

std::string KeyGridWidget::text(std::int32_t n) const {
    return core::GetLangMessage(context_.core(), n);
}

std::string KeyGridWidget::text(const GridMessage& message) const {
    const std::string head = message.arg.empty()
                                 ? text(message.text)
                                 : core::GetLangMessage(context_.core(), message.text, {message.arg});
    return joinMessage(head, message.suffix);
}

void KeyGridWidget::showMessage(const std::string& message, const std::string& caption) {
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
    const int row = currentRow();
    updating_ = true;
    model_->pageToGrid();
    updating_ = false;
    updateParamColumns();
    if (model_->rowCount() > 0) setCurrentRow(std::clamp(row, 0, model_->rowCount() - 1));
    refreshKeyTicks();
    showWorkModeLabel();
    updateActions();
}

bool KeyGridWidget::gridToPage() {
    // A grid put aside (the learning grid behind the macro grid) still holds rows of a slot that
    // others edit meanwhile: writing them back would undo those edits.
    if (isHidden()) return true;
    if (const auto message = model_->gridToPage()) {
        showMessage(text(*message), text(core::msg::kNoticeCaption));
        return false;
    }
    return true;
}

void KeyGridWidget::refreshHeader() {
    const core::Project& p = context_.project().CurrCodeInfo;
    if (!core::IsSlotIndex(slot())) return;
    const auto s = static_cast<std::size_t>(slot());
    setHeader(toQString(p.CodeNumber[s]).trimmed(), toQString(p.Brand[s]), toQString(p.Model[s]));
    setCodeColour(false);
}

void KeyGridWidget::reloadPage() {
    refreshHeader();
    pageToGrid();
}

void KeyGridWidget::setGridTitle(const QString& name) {
    titleLabel_->setText(QStringLiteral(" ") +
                         toQString(core::SystemText(context_.core(), name.toStdString())));
}

void KeyGridWidget::setAdminMode(bool on) {
    adminMode_ = on;
    for (QAction* a : {addToMyDatabaseAction_, exportAction_, actMoveUp, actMoveDown, actMoveDel, actRegrange,
                       actLearned, actFarLearn, actUpload, hideToolsAction_})
        a->setVisible(on);
    for (QAction* a : spacers_)
        a->setVisible(on);
    actnRead->setVisible(on && place_ == GridPlace::Lower);
    actWrite->setVisible(on && place_ == GridPlace::Lower);
    showToolsAction_->setVisible(!on);
    const core::Project& p = context_.project().CurrCodeInfo;
    const std::vector<bool> held =
        p.FixedCodeCount > 0 && place_ == GridPlace::Upper
            ? heldFixedSets(context_.models(), p.ModelId, kFixedSetCodeNumbers.size(),
                            context_.engine().ProtocolLib)
            : std::vector<bool>(kFixedSetCodeNumbers.size(), false);
    const bool fixedSets = std::find(held.begin(), held.end(), true) != held.end();
    if (auto* items = qobject_cast<QStandardItemModel*>(fixedSetCombo_->model()))
        for (std::size_t i = 0; i < held.size(); ++i)
            if (QStandardItem* item = items->item(static_cast<int>(i))) item->setEnabled(held[i]);
    fixedSetCombo_->setVisible(fixedSets);
    codeNumberEdit_->setVisible(!fixedSets);
}

void KeyGridWidget::translateGrid() {
    core::forms::translateForm(this, context_.core());
    model_->retranslate();
    for (std::size_t i = 0; i < kFixedSetTexts.size(); ++i)
        fixedSetCombo_->setItemText(static_cast<int>(i), toQString(text(kFixedSetTexts[i])));
    fitColumns();
    showWorkModeLabel();
    // The slot's brand again, where it is one of the program's own words ("Learned").
    if (core::IsSlotIndex(slot()) && !codeDirty_)
        brandLabel_->setText(toQString(core::SystemText(
            context_.core(), context_.project().CurrCodeInfo.Brand[static_cast<std::size_t>(slot())])));
}

void KeyGridWidget::fitColumns() {
    // The design widths suit a smaller font: no header and no protocol id is cut.
    const QFontMetrics metrics(keyGrid_->horizontalHeader()->font());
    for (int c = 0; c < kColumns; ++c) {
        int width = kWidths[static_cast<std::size_t>(c)];
        if (c != kFixed)
            width = std::max(width, metrics.horizontalAdvance(
                                        model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                                        14);
        if (c == kProtocol)
            width = std::max(width, keyGrid_->fontMetrics().horizontalAdvance(QLatin1String(kRawId)) + 14);
        keyGrid_->setColumnWidth(c, width);
    }
    sourceWidth_ = keyGrid_->columnWidth(kSource);
    descriptionWidth_ = keyGrid_->columnWidth(kDescription);
    stretchSource();
}

void KeyGridWidget::stretchSource() {
    // A protocol's description is read whole: its column is as wide as its longest text.
    int description = descriptionWidth_;
    const QFontMetrics cells(keyGrid_->font());
    for (int r = 0; r < model_->rowCount(); ++r)
        description = std::max(
            description, cells.horizontalAdvance(model_->index(r, kDescription).data().toString()) + 14);
    keyGrid_->setColumnWidth(kDescription, description);
    // The source names a brand and model: it takes the room a wider window gives, never less
    // than its fitted width.
    int others = 0;
    for (int c = 0; c < kColumns; ++c)
        if (c != kSource && !keyGrid_->isColumnHidden(c)) others += keyGrid_->columnWidth(c);
    keyGrid_->setColumnWidth(kSource, std::max(sourceWidth_, keyGrid_->viewport()->width() - others));
}

void KeyGridWidget::updateParamColumns() {
    const int needed = model_->paramColumnsNeeded();
    for (int n = 1; n <= kParamCount; ++n)
        keyGrid_->setColumnHidden(kFirstParam + n - 1, !model_->paramColumnShown(n, needed));
    stretchSource();
}

void KeyGridWidget::setLearnFlags(bool nearOn, bool farOn) {
    peerNear_ = nearOn;
    peerFar_ = farOn;
    updateActions();
}

void KeyGridWidget::setHeader(const QString& code, const QString& brand, const QString& modelName) {
    updating_ = true;
    const std::string stored = code.toStdString();
    codeNumberEdit_->setText(toQString(shownCodeNumber(stored)));
    fixedSetCombo_->setCurrentIndex(fixedSetIndex(stored));
    if (fixedSetCombo_->currentIndex() < 0) fixedSetCombo_->setEditText(toQString(shownCodeNumber(stored)));
    brandLabel_->setText(toQString(core::SystemText(context_.core(), brand.toStdString())));
    modelLabel_->setText(modelName);
    updating_ = false;
    codeDirty_ = false;
    resolver_->endSession();
}

void KeyGridWidget::refreshKeyTicks() {
    if (picture_ == nullptr) return;
    RemotePictureModel& picture = picture_->model();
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
    if (updating_ || index < 0) return;
    // A fixed set replaces slot 0's codes: hand-edited ones only when the user agrees.
    const core::Project& p = context_.project().CurrCodeInfo;
    if (p.SlotState[0] == core::kSlotEdited && core::CountSlotKeys(p, 0) > 0 &&
        !ask(text(core::msg::kReplaceEditedPage), text(core::msg::kInformationCaption)))
        return;
    // A set the model's data does not fill would only empty the page.
    const core::CodeKeys keys =
        readModelDefaultKeys(context_.models(), p.ModelId, index, context_.engine().ProtocolLib);
    if (keys.empty()) {
        showMessage(text(core::msg::kFixedSetEmpty), text(core::msg::kInformationCaption));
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
    codeNumberEdit_->setText(typed);
    codeDirty_ = true;
    codeEntryChanged(false);
}

void KeyGridWidget::commitCode() {
    codeEntryChanged(true);
}

QString KeyGridWidget::codeText() const {
    return codeNumberEdit_->text();
}

QString KeyGridWidget::brandLabel() const {
    return brandLabel_->text();
}

void KeyGridWidget::setCodeColour(bool red) {
    // Setting a style sheet re-polishes the widget even when it is the same one: a grid reload
    // would pay for it twice on every model switch.
    if (codeColourSet_ && codeRed_ == red) return;
    codeColourSet_ = true;
    codeRed_ = red;
    const QString style =
        red ? QStringLiteral("color: rgb(255, 0, 0);") : QStringLiteral("color: rgb(0, 128, 0);");
    codeNumberEdit_->setStyleSheet(style);
    fixedSetCombo_->setStyleSheet(style);
}

void KeyGridWidget::codeEntryChanged(bool committed) {
    if (updating_ || model_->rowCount() == 0) return;
    const CodeLookup lookup = resolver_->resolve(codeNumberEdit_->text().toStdString());
    if (resolver_->needsQuestion(slot(), lookup, committed)) {
        if (!ask(text(core::msg::kReplaceEditedPage), text(core::msg::kInformationCaption))) {
            updating_ = true;
            codeNumberEdit_->clear();
            updating_ = false;
            return;
        }
        resolver_->confirmSession();
    }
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
        if (out.allSlots) emit refreshPeer(slot());
    }
    if (lookup.kind != CodeEntryKind::Found && !out.allSlots) {
        brandLabel_->setText(toQString(out.brandLabel));
        modelLabel_->clear();
    }
    if (committed) {
        resolver_->endSession();
        codeDirty_ = false;
    }
}

// ---- rows and the picture

int KeyGridWidget::currentRow() const {
    const QModelIndex index = keyGrid_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void KeyGridWidget::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const int col = std::max(keyGrid_->currentIndex().column(), kProtocol);
    keyGrid_->setCurrentIndex(model_->index(row, col));
}

void KeyGridWidget::onRowChanged() {
    const int row = currentRow();
    updateActions();
    if (row < 0) return;
    emit currentRowChanged(row);
    if (updating_ || picture_ == nullptr) return;
    const PictureSelection pick = selectionForRow(context_.project().CurrCodeInfo, place_,
                                                  model_->rowKeys()[static_cast<std::size_t>(row)]);
    if (pick.shiftLayer) picture_->model().setShiftState(*pick.shiftLayer);
    picture_->model().selectKey(pick.kind, pick.keyIdx);
    picture_->redraw();
}

void KeyGridWidget::onEditRefused(const QModelIndex& index, const QString& typed) {
    const auto& refusal = model_->lastRefusal();
    if (!refusal) return;
    showMessage(text(*refusal), text(core::msg::kNoticeCaption));
    // The cell stays in editing with what was typed, so the user can correct it.
    QTimer::singleShot(0, this, [this, index, typed] {
        keyGrid_->setCurrentIndex(index);
        keyGrid_->edit(index);
        if (auto* editor = keyGrid_->viewport()->findChild<QLineEdit*>()) editor->setText(typed);
    });
}

bool KeyGridWidget::editorOpen() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != keyGrid_ && keyGrid_->isAncestorOf(focus);
}

GridSelection KeyGridWidget::selection() const {
    const QModelIndexList cells = keyGrid_->selectionModel()->selectedIndexes();
    const QModelIndex current = keyGrid_->currentIndex();
    if (cells.isEmpty()) {
        const int r = current.isValid() ? current.row() : 0;
        const int c = current.isValid() ? current.column() : kProtocol;
        return {r, c, r, c};
    }
    GridSelection s{cells.front().row(), cells.front().column(), cells.front().row(), cells.front().column()};
    for (const QModelIndex& i : cells) {
        s.top = std::min(s.top, i.row());
        s.bottom = std::max(s.bottom, i.row());
        s.left = std::min(s.left, i.column());
        s.right = std::max(s.right, i.column());
    }
    return s;
}

void KeyGridWidget::copySelection() {
    QApplication::clipboard()->setText(model_->copyText(selection()));
}

void KeyGridWidget::cutSelection() {
    if (editorOpen()) {
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) editor->cut();
        return;
    }
    QApplication::clipboard()->setText(model_->cut(selection()));
    afterClipboard();
}

void KeyGridWidget::paste() {
    const QModelIndex current = keyGrid_->currentIndex();
    if (!current.isValid()) return;
    model_->paste(QApplication::clipboard()->text(), current.row(), current.column());
    if (!KeyGridModel::isSingleCell(QApplication::clipboard()->text()))
        keyGrid_->setCurrentIndex(model_->index(current.row(), kProtocol));
    afterClipboard();
}

void KeyGridWidget::afterClipboard() {
    updateParamColumns();
    gridToPage();
    refreshKeyTicks();
}

void KeyGridWidget::selectAll() {
    if (model_->rowCount() == 0) return;
    keyGrid_->selectionModel()->select(
        QItemSelection(model_->index(0, kProtocol), model_->index(model_->rowCount() - 1, kColumns - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void KeyGridWidget::moveRow(int delta) {
    const int to = model_->moveRow(currentRow(), delta);
    if (to >= 0) setCurrentRow(to);
}

void KeyGridWidget::deleteRow() {
    if (model_->canDelete(currentRow())) model_->deleteRow(currentRow());
}

void KeyGridWidget::rearrange() {
    model_->rearrange(context_.keyNames());
    pageToGrid();
}

bool KeyGridWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == modeLabel_ && event->type() == QEvent::MouseButtonRelease) {
        openWorkMode();
        return true;
    }
    if (watched == keyGrid_->viewport() && event->type() == QEvent::Resize) stretchSource();
    // Leaving the entry commits only what was typed since the last code was placed.
    if (watched == codeNumberEdit_ && event->type() == QEvent::FocusOut && !updating_) {
        if (codeDirty_) codeEntryChanged(true);
        resolver_->endSession();
    }
    return QWidget::eventFilter(watched, event);
}

void KeyGridWidget::updateActions() {
    const int row = currentRow();
    const bool rows = model_->rowCount() > 0;
    codeNumberEdit_->setEnabled(rows);
    fixedSetCombo_->setEnabled(rows);
    actMoveUp->setEnabled(model_->canMoveUp(row));
    actMoveDown->setEnabled(model_->canMoveDown(row));
    actMoveDel->setEnabled(model_->canDelete(row));
    actRegrange->setEnabled(rows);
    const bool connected = devices_.hasManager() && link().Connected();
    const bool hasSlots = context_.project().CurrCodeInfo.SlotCount > 0;
    const bool base = rows && connected && hasSlots && !peerNear_ && !peerFar_;
    actLearned->setEnabled(base && !actFarLearn->isChecked());
    actFarLearn->setEnabled(base && !actLearned->isChecked() && connected && link().CanFarLearn());
    actnRead->setEnabled(hasSlots && rows);
    actWrite->setEnabled(hasSlots && rows);
}

// ---- learning

bool KeyGridWidget::nearLearning() const {
    return actLearned->isChecked();
}

bool KeyGridWidget::farLearning() const {
    return actFarLearn->isChecked();
}

bool KeyGridWidget::learningOn() const {
    return nearLearning() || farLearning() || peerNear_ || peerFar_;
}

bool KeyGridWidget::refuseWhileLearning() {
    if (!learningOn() && !(devices_.bridge().isLearningClaimed() && !learning_->on())) return false;
    showMessage(text(core::msg::kLearningIsOn), text(core::msg::kNoticeCaption));
    return true;
}

void KeyGridWidget::toggleLearning(bool farMode) {
    QAction* own = farMode ? actFarLearn : actLearned;
    // Learning switched on between a test send's packets would take the programmer from it.
    if (!link().Connected() || (testSending() && !learning_->on())) {
        own->setChecked(learning_->on() && own->isChecked());
        return;
    }
    // triggered() has already toggled the check state.
    if (own->isChecked() && !learning_->on()) {
        using Mode = device::LearningSwitch::Mode;
        const auto refusal = learning_->start(farMode ? Mode::Far : Mode::Near);
        if (refusal != device::LearningSwitch::Refusal::None) {
            own->setChecked(false);
            if (refusal == device::LearningSwitch::Refusal::AnotherLearner)
                showMessage(text(core::msg::kLearningIsOn), text(core::msg::kNoticeCaption));
            return;
        }
    } else {
        own->setChecked(false);
        learning_->stop(!farMode);
    }
    updateActions();
    emit learnStateChanged(tag(), actLearned->isChecked(), actFarLearn->isChecked());
}

void KeyGridWidget::endLearning(bool waitForDevice) {
    actLearned->setChecked(false);
    actFarLearn->setChecked(false);
    peerNear_ = false;
    peerFar_ = false;
    learning_->stop(waitForDevice);
    updateActions();
    // The other grid hears of it too, through the claim's release.
    emit learnStateChanged(tag(), false, false);
}

void KeyGridWidget::onWaveLearned(const device::LearnedSignal& signal) {
    if (model_->rowCount() == 0 || currentRow() < 0) return;
    const KeyGridModel::LearnedStore stored =
        model_->learnWave(currentRow(), signal.durations01us, signal.carrierHz, context_.engine(),
                          context_.core(), context_.reporter());
    const int next = stored.next;
    if (next < 0) return;
    const auto s = static_cast<std::size_t>(slot());
    setHeader(QString(), toQString(context_.project().CurrCodeInfo.Brand[s]),
              toQString(context_.project().CurrCodeInfo.Model[s]));
    // A recognised code moves on without the picture following; a raw one lets it follow.
    updating_ = stored.recognised;
    setCurrentRow(next);
    updating_ = false;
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
    if (refuseWhileLearning()) return;
    if (row < 0 || row >= model_->rowCount() || !canTestSend()) return;
    gridToPage();
    sendKey(slot(), model_->rowKeys()[static_cast<std::size_t>(row)]);
}

void KeyGridWidget::testSendKey(std::int32_t slot, std::int32_t k) {
    if (refuseWhileLearning() || !canTestSend()) return;
    sendKey(slot, k);
}

bool KeyGridWidget::canTestSend() {
    device::ProgrammerLink& programmer = link();
    if (!programmer.Connected()) {
        showMessage(text(context_.project().CurrCodeInfo.DeviceType == 0 ? core::msg::kHidNotConnected
                                                                         : core::msg::kSerialNotConnected),
                    "Error");
        return false;
    }
    if (!programmer.CanTransmit()) {
        showMessage(text(core::msg::kCannotSendCodes), "Error");
        return false;
    }
    return true;
}

bool KeyGridWidget::testSending() const {
    return testSender_ != nullptr && testSender_->busy();
}

void KeyGridWidget::sendKey(std::int32_t slot, std::int32_t k) {
    if (testSending()) return;
    if (testSender_ == nullptr) {
        testSender_ = new controllers::KeyTestSender(link(), this);
        connect(testSender_, &controllers::KeyTestSender::finished, this, [this](bool sent) {
            core::forms::hideWaitMessage();
            if (!sent) showMessage(text(core::msg::kSendFailed), text(core::msg::kTestSendCaption));
        });
    }
    core::forms::showWaitMessage(text(core::msg::kSendingCode));
    if (const std::int32_t refused =
            testSender_->start(context_.project().CurrCodeInfo, slot, k, context_.engine());
        refused != 0) {
        core::forms::hideWaitMessage();
        showMessage(text(refused), text(core::msg::kTestSendCaption));
    }
}

// ---- learning memory and work mode

void KeyGridWidget::readLearningMemory() {
    if (refuseWhileLearning() || !learningMemory_->canRun() || !core::IsSlotIndex(slot())) return;
    if (!learningMemory_->readSlot(slot(), &link())) return;
    setHeader(QStringLiteral("file"), QString(), QString());
    pageToGrid();
    emit projectChanged();
}

void KeyGridWidget::writeLearningMemory() {
    if (refuseWhileLearning() || !learningMemory_->canRun() || !gridToPage()) return;
    switch (learningMemory_->writeSlot(slot(), &link())) {
    case controllers::LearningMemoryTransfer::Written::NothingToWrite:
        showMessage(text(core::msg::kPageHoldsNoCodes), text(core::msg::kNoticeCaption));
        break;
    case controllers::LearningMemoryTransfer::Written::Done:
        showWorkModeLabel();
        break;
    case controllers::LearningMemoryTransfer::Written::Failed:
        break;
    }
}

void KeyGridWidget::showWorkModeLabel() {
    const bool shown = slot() % 2 == 1;
    modeLabel_->setVisible(shown);
    if (!shown) return;
    const auto mode =
        workModeOfTab(context_.project().CurrCodeInfo, context_.transfer().DeviceBlockModes, slot() / 2);
    modeLabel_->setText(toQString(text(workModeTextNumber(mode))));
}

QString KeyGridWidget::workModeText() const {
    return modeLabel_->text();
}

bool KeyGridWidget::workModeShown() const {
    return !modeLabel_->isHidden();
}

void KeyGridWidget::openWorkMode() {
    if (refuseWhileLearning()) return;
    WorkModeDialog dialog(context_.project().CurrCodeInfo, context_.transfer(), link(), slot(),
                          learningMemory_->runner(), this);
    if (prompts_ != nullptr)
        prompts_->runDialog(dialog);
    else
        core::forms::BoxPrompts(context_.core(), this).runDialog(dialog);
    showWorkModeLabel();
}

void KeyGridWidget::showStoredCodes(bool header) {
    if (header)
        reloadPage();
    else
        pageToGrid();
    refreshKeyTicks();
}

} // namespace ir::main::forms
