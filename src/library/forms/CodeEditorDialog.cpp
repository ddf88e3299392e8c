/*
 * Edits one code set as a grid of keys and saves it into the user database or a device text file.
 * The grid (No., KeyID, Key Name, PID, then the code columns) mirrors model_, which owns all data
 * and validation. Each grid or learning change goes to model_, then the dialog redraws the touched
 * row, hides unused code columns and re-enables actions from the model's state. filling_ keeps
 * redraws from being read back as user edits. Saving first copies the three name fields into
 * model_ and collects the keys, and closing asks about unsaved changes.
 */
#include "library/forms/CodeEditorDialog.h"

#include "core/DeviceTextWriter.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/TypedLengthLimit.h"
#include "core/forms/UserPrompts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "library/forms/ProtocolSelectorDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

namespace ir::library::forms {

using core::forms::toQString;
using core::forms::toStdString;

namespace {
// The first four grid columns are No., KeyID, Key Name and PID, so code column c sits at grid
// column 4 + c.
constexpr int kGridColumns = 4 + CodeSetEditorModel::kCodeColumns;
constexpr int kFirstCodeGridColumn = 4;
// Caps on what the user may type into the Type and the Brand/Model fields; text set by showLoaded
// is not cut to them.
constexpr int kTypeTypedLimit = 4;
constexpr int kNameTypedLimit = 20;

} // namespace

CodeEditorDialog::CodeEditorDialog(const core::CoreState& core, engine::ProtocolList& library,
                                   engine::FormatDecoder& decoder, const core::MessageReporter& reporter,
                                   core::forms::UserPrompts& prompts, device::DeviceLinkBridge* bridge,
                                   QWidget* parent)
    : QDialog(parent), core_(core), library_(library), decoder_(decoder), reporter_(reporter),
      prompts_(prompts), bridge_(bridge), model_(library) {
    setObjectName(QStringLiteral("frmCodeEditor"));
    setWindowTitle(QStringLiteral("IR Code Editor"));

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Builds a toolbar action with an object name, so translateForm and lookups by name can find
    // it.
    auto action = [this](const char* name, const char* text, const QKeySequence& keys) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        toolBar_->addAction(a);
        return a;
    };
    actMySave_ = action("actMySave", "Save into my database", QKeySequence(Qt::CTRL | Qt::Key_S));
    actvMySaveAs_ = action("actvMySaveAs", "Add to my database", {});
    // Its own shortcut: Ctrl+S belongs to the database save.
    actvSaveRawFile_ =
        action("actvSaveRawFile", "Save to  IR File", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    toolBar_->addSeparator();
    actNewRow_ = action("actNewRow", "Append a row", QKeySequence(Qt::CTRL | Qt::Key_U));
    actMoveDel_ = action("actMoveDel", "Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actProtocol_ = action("actProtocol", "Protocol...", QKeySequence(Qt::CTRL | Qt::Key_P));
    toolBar_->addSeparator();
    actSetLearning_ = action("actSetLearning", "To Learning", {});
    actSetLearning_->setCheckable(true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    deviceCombo_ = new QComboBox(panel);
    deviceCombo_->setObjectName(QStringLiteral("cmbEditDev"));
    deviceCombo_->setEditable(true);
    // The cap goes on the combo's line edit, since the combo itself has no typed-length limit.
    deviceCombo_->lineEdit()->setMaxLength(kTypeTypedLimit);
    deviceCombo_->setMinimumContentsLength(6);
    brandEdit_ = new QLineEdit(panel);
    brandEdit_->setObjectName(QStringLiteral("edtEdtBrand"));
    brandEdit_->setMaxLength(kNameTypedLimit);
    modelEdit_ = new QLineEdit(panel);
    modelEdit_->setObjectName(QStringLiteral("edtEdtModel"));
    modelEdit_->setMaxLength(kNameTypedLimit);
    auto label = [panel](const char* name, const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), panel);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    auto* fields = new QHBoxLayout(panel);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(label("Label1", "Type", deviceCombo_));
    fields->addWidget(deviceCombo_);
    fields->addSpacing(12);
    fields->addWidget(label("Label2", "Brand", brandEdit_));
    fields->addWidget(brandEdit_, 1);
    fields->addSpacing(12);
    fields->addWidget(label("Label3", "Model", modelEdit_));
    fields->addWidget(modelEdit_, 1);

    // Starts empty; fillGrid sizes the rows from the model.
    keyGrid_ = new QTableWidget(0, kGridColumns, this);
    keyGrid_->setObjectName(QStringLiteral("tsGrid3"));
    QStringList headings{QStringLiteral("No."), QStringLiteral("KeyID"), QStringLiteral("Key Name"),
                         QStringLiteral("PID")};
    for (int c = 0; c < CodeSetEditorModel::kCodeColumns; ++c)
        headings << QStringLiteral("Code%1").arg(c);
    keyGrid_->setHorizontalHeaderLabels(headings);
    keyGrid_->verticalHeader()->hide();
    keyGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    keyGrid_->setColumnWidth(0, 44);
    keyGrid_->setColumnWidth(1, 56);
    keyGrid_->setColumnWidth(2, 150);
    keyGrid_->setColumnWidth(3, 80);
    for (int c = kFirstCodeGridColumn; c < kGridColumns; ++c)
        keyGrid_->setColumnWidth(c, 76);

    statusLine_ = new QStatusBar(this);
    statusLine_->setObjectName(QStringLiteral("StatusBar1"));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 0, 6, 0);
    main->addWidget(toolBar_);
    main->addWidget(panel);
    main->addWidget(keyGrid_, 1);
    main->addWidget(statusLine_);

    // saveIntoDatabase(false) saves over the loaded record; true adds a new one.
    connect(actMySave_, &QAction::triggered, this, [this] { saveIntoDatabase(false); });
    connect(actvMySaveAs_, &QAction::triggered, this, [this] { saveIntoDatabase(true); });
    connect(actvSaveRawFile_, &QAction::triggered, this, [this] { saveToFile(); });
    connect(actNewRow_, &QAction::triggered, this, [this] {
        model_.appendRow();
        fillGrid();
        updateActions();
    });
    connect(actMoveDel_, &QAction::triggered, this, [this] {
        const int row = keyGrid_->currentRow();
        // Nothing happens without a current row.
        if (row < 0) return;
        // The row's contents are cleared but the row stays, so the grid keeps its row count and
        // only this row is redrawn.
        model_.clearRow(static_cast<std::size_t>(row));
        fillRow(row);
        showCodeColumns();
        updateActions();
    });
    connect(actProtocol_, &QAction::triggered, this, &CodeEditorDialog::pickProtocol);
    connect(actSetLearning_, &QAction::toggled, this, &CodeEditorDialog::setLearning);
    connect(keyGrid_, &QTableWidget::cellChanged, this, &CodeEditorDialog::cellChanged);
    connect(keyGrid_, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // Column 3 is PID; double-clicking it opens the protocol selector, just like the Protocol
        // action.
        if (column == 3) pickProtocol();
    });
    connect(keyGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int oldRow, int) {
        // How many code columns are shown depends on the current row, so they are recomputed only
        // when the row changes, not the column.
        if (row != oldRow) showCodeColumns();
    });
    auto edited = [this] {
        // editTextChanged also fires when showLoaded sets the text, so without this guard a load
        // would mark the code set as modified.
        if (filling_) return;
        model_.setModified();
        updateActions();
    };
    connect(deviceCombo_, &QComboBox::editTextChanged, this, edited);
    connect(brandEdit_, &QLineEdit::textEdited, this, edited);
    connect(modelEdit_, &QLineEdit::textEdited, this, edited);
    // Learning exists only with a bridge; without one, learning_ stays null and the learning
    // action is never enabled.
    if (bridge_ != nullptr)
        learning_ = std::make_unique<device::LearningSwitch>(
            *bridge_, core_, this, [this](const device::LearnedSignal& signal) { learned(signal); });
    if (bridge_ != nullptr)
        connect(bridge_, &device::DeviceLinkBridge::connectionChanged, this, [this](bool connected) {
            // Unchecking emits toggled(false), which runs setLearning(false) and stops learning
            // when the device goes away.
            if (!connected && actSetLearning_->isChecked()) actSetLearning_->setChecked(false);
            updateActions();
        });

    core::forms::translateForm(this, core_);
    // Set after translateForm, so each status tip carries the translated action text.
    for (QAction* a : toolBar_->actions())
        a->setStatusTip(a->text());
    resize(860, 480);
    updateCaption();
    updateActions();
}

CodeEditorDialog::~CodeEditorDialog() {
    // Passes false to stop, unlike setLearning(false), which passes true.
    stopLearning();
}

void CodeEditorDialog::load(const std::string& device, const std::string& brand, const std::string& model,
                            const std::string& codeNumber, const core::CodeKeys& keys,
                            std::int32_t recordIndex) {
    model_.load(device, brand, model, codeNumber, keys, recordIndex);
    showLoaded();
}

void CodeEditorDialog::load(const core::UserCodeSet& item, std::int32_t recordIndex) {
    model_.load(item, recordIndex);
    showLoaded();
}

void CodeEditorDialog::showLoaded() {
    // The names are shown whole: the length limits are for typing, and a save stores what is shown.
    filling_ = true;
    // filling_ is set around these calls because the combo reports programmatic text changes
    // through editTextChanged.
    core::forms::setTextWithTypedLimit(*deviceCombo_->lineEdit(), toQString(model_.device), kTypeTypedLimit);
    core::forms::setTextWithTypedLimit(*brandEdit_, toQString(model_.brand), kNameTypedLimit);
    core::forms::setTextWithTypedLimit(*modelEdit_, toQString(model_.model), kNameTypedLimit);
    filling_ = false;
    fillGrid();
    // Column 1 (KeyID) is chosen, so the selection does not land on the read-only No. column.
    if (keyGrid_->rowCount() > 0) keyGrid_->setCurrentCell(0, 1);
    showCodeColumns();
    updateCaption();
    updateActions();
}

void CodeEditorDialog::fillRow(int row) {
    // The previous value is restored, not false, so a fillRow called during another fill does not
    // end that fill early.
    const bool was = filling_;
    filling_ = true;
    const auto& r = model_.rows()[static_cast<std::size_t>(row)];
    // The row number is 1-based and read-only; the other items stay editable and their changes
    // come back through cellChanged.
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    keyGrid_->setItem(row, 0, number);
    keyGrid_->setItem(row, 1, new QTableWidgetItem(toQString(r.keyId)));
    keyGrid_->setItem(row, 2, new QTableWidgetItem(toQString(r.name)));
    keyGrid_->setItem(row, 3, new QTableWidgetItem(toQString(r.protocolId)));
    for (int c = 0; c < CodeSetEditorModel::kCodeColumns; ++c) {
        auto* item = new QTableWidgetItem(toQString(r.codes[static_cast<std::size_t>(c)]));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        keyGrid_->setItem(row, kFirstCodeGridColumn + c, item);
    }
    filling_ = was;
}

void CodeEditorDialog::fillGrid() {
    keyGrid_->setRowCount(static_cast<int>(model_.rows().size()));
    for (int r = 0; r < keyGrid_->rowCount(); ++r)
        fillRow(r);
}

void CodeEditorDialog::showCodeColumns() {
    const int row = keyGrid_->currentRow();
    // With no current row, every code column is hidden. If the model reports 2 for the row, grid
    // columns 4 and 5 show and the rest are hidden.
    const int shown = row < 0 ? 0 : model_.codeColumnCount(static_cast<std::size_t>(row));
    for (int c = 0; c < CodeSetEditorModel::kCodeColumns; ++c)
        keyGrid_->setColumnHidden(kFirstCodeGridColumn + c, c >= shown);
}

void CodeEditorDialog::say(const QString& text, const QString& caption) {
    prompts_.tell(toStdString(text), toStdString(caption), core::forms::MessageKind::Warning);
}

bool CodeEditorDialog::askYesNo(const std::string& text) {
    return prompts_.askYesNo(text, core::GetLangMessage(core_, core::msg::kInformationCaption));
}

void CodeEditorDialog::cellChanged(int row, int column) {
    // Column 0 (No.) is not editable and model columns start at KeyID: grid column 1 is model
    // column 0, and grid column 4 (Code0) is model column 3.
    if (filling_ || column < 1) return;
    const QString text = keyGrid_->item(row, column)->text();
    if (const auto refusal = model_.setCell(static_cast<std::size_t>(row), column - 1, text.toStdString())) {
        // A refused value is undone by redrawing the row from the model.
        fillRow(row);
        // A refusal with text 0 is undone silently, with no message.
        if (refusal->text != 0) {
            QString message = toQString(core::GetLangMessage(core_, refusal->text, {refusal->arg}));
            if (!refusal->detail.empty()) message += QLatin1Char(' ') + toQString(refusal->detail);
            say(message, QStringLiteral("Error"));
        }
    }
    // A PID change can change the row's code column count.
    if (column == 3) showCodeColumns();
    updateActions();
}

void CodeEditorDialog::pickProtocol() {
    const int row = keyGrid_->currentRow();
    if (row < 0) return;
    const CodeSetEditorModel::RowCode code = model_.rowCode(static_cast<std::size_t>(row));
    // Opened on the row's protocol and values, when it has one.
    ProtocolSelectorDialog selector(library_, &core_, this);
    // Without a library protocol on the row, the selector opens in its default state.
    if (code.libIndex >= 0) selector.openOn(code.libIndex, code.values);
    // Cancelling, or closing with no protocol chosen, leaves the row unchanged.
    if (!prompts_.runDialog(selector) || selector.selectedProtocol() < 0) return;
    model_.chooseProtocol(static_cast<std::size_t>(row), selector.selectedProtocol());
    fillRow(row);
    showCodeColumns();
    updateActions();
}

void CodeEditorDialog::setLearning(bool on) {
    if (!on) {
        // A programmer that cannot end learning by itself is waited for; an unplugged one is not.
        if (learning_) learning_->stop(true);
        return;
    }
    // Learning is refused without a learning switch or rows, or when start reports a refusal. The
    // action is then unchecked again, which runs setLearning(false).
    if (!learning_ || keyGrid_->rowCount() == 0 ||
        learning_->start(device::LearningSwitch::Mode::Unchanged) != device::LearningSwitch::Refusal::None) {
        actSetLearning_->setChecked(false);
        return;
    }
    // learned() writes into the current row, so a row must be current before signals arrive.
    if (keyGrid_->currentRow() < 0) keyGrid_->setCurrentCell(0, 1);
}

void CodeEditorDialog::stopLearning() {
    if (learning_) learning_->stop(false);
}

void CodeEditorDialog::learned(const device::LearnedSignal& signal) {
    const int row = keyGrid_->currentRow();
    // A signal that arrives with no current row is dropped.
    if (row < 0) return;
    const CodeSetEditorModel::LearnedWave stored =
        model_.learnWave(static_cast<std::size_t>(row), signal.durations01us, signal.carrierHz, library_,
                         decoder_, core_, reporter_);
    if (!stored.stored) return;
    fillRow(row);
    // When the model names a next row, the cursor moves there and keeps its column, so the next
    // learned signal goes into that row.
    if (stored.next) keyGrid_->setCurrentCell(static_cast<int>(*stored.next), keyGrid_->currentColumn());
    showCodeColumns();
    updateActions();
}

void CodeEditorDialog::syncEdits() {
    // The name fields only mark the model modified while typed; their texts reach the model here,
    // before each collect and each close check.
    model_.device = deviceCombo_->currentText().toStdString();
    model_.brand = brandEdit_->text().toStdString();
    model_.model = modelEdit_->text().toStdString();
}

std::optional<core::CodeKeys>
CodeEditorDialog::collect(std::vector<std::optional<core::UserCodeKey>>* carried) {
    syncEdits();
    core::CodeKeys keys;
    // On refusal, the model's message plus any detail is shown and nothing is returned, so callers
    // stop without saving.
    if (const auto refusal = model_.collectKeys(keys, carried)) {
        QString text = toQString(core::GetLangMessage(core_, refusal->text));
        if (!refusal->detail.empty()) text += QLatin1Char(' ') + toQString(refusal->detail);
        say(text, toQString(core::GetLangMessage(core_, core::msg::kNoticeCaption)));
        return std::nullopt;
    }
    return keys;
}

bool CodeEditorDialog::saveIntoDatabase(bool addNew) {
    std::vector<std::optional<core::UserCodeKey>> carried;
    const auto keys = collect(&carried);
    if (!keys) return false;
    // Names that the user database cannot hold are rejected before the database file is opened.
    if (const auto refusal = core::CheckMyDatabaseNames(model_.device, model_.brand, model_.model)) {
        say(toQString(core::GetLangMessage(core_, refusal->text, {std::to_string(refusal->capacity)})),
            toQString(core::GetLangMessage(core_, core::msg::kNoticeCaption)));
        return false;
    }
    // The database is read fresh on each save, so the target index is chosen against its current
    // contents.
    core::UserDatabase db(core_.appFile(core::kMyDatabaseFileName), library_, reporter_);
    core::UserCodeSets items;
    if (db.LoadMyDatabase(items) != core::MyDatabaseResult::Ok) {
        say(toQString(core::GetLangMessage(core_, core::msg::kMyDatabaseUnreadable)),
            toQString(core::GetLangMessage(core_, core::msg::kNoticeCaption)));
        return false;
    }
    // saveTarget picks the record index to write and says whether an existing record would be
    // replaced, which needs the user's consent first.
    const auto target = model_.saveTarget(addNew, items);
    if (target.askReplace && !askYesNo(core::GetLangMessage(core_, core::msg::kReplaceInMyDatabase,
                                                            {model_.brand + " " + model_.model})))
        return false;
    std::vector<core::UserCodeKey> records;
    for (std::size_t k = 0; k < keys->size(); ++k)
        records.push_back(carried[k] ? *carried[k] : db.KeyRecordOf((*keys)[k]));
    // Keys beyond the user database's key limit are dropped from the end.
    if (records.size() > core::kMyDbMaxKeys) records.resize(core::kMyDbMaxKeys);
    const std::int32_t index = db.StoreRecordsInMyDatabase(target.index, std::move(records), model_.brand,
                                                           items, model_.device, model_.model);
    if (index < 0) return false; // the store reported why
    // The model takes the stored index and record id, so the next plain save writes the same
    // record, and the caption and actions reflect the saved state.
    model_.stored(index, items[static_cast<std::size_t>(index)].RecordId, *keys);
    updateCaption();
    updateActions();
    return true;
}

bool CodeEditorDialog::saveToFile() {
    // A file save carries no unchanged records; every key is written from the collected keys.
    const auto keys = collect();
    if (!keys) return false;
    core::forms::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("URC File (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    const std::optional<std::filesystem::path> chosen = prompts_.chooseFile(request);
    // No path, or an empty one, means the user cancelled.
    if (!chosen || chosen->empty()) return false;
    QString file = toQString(chosen->string());
    if (!file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        // The dialog asked about the name without the extension, not about this one.
        file += QStringLiteral(".txt");
        if (QFileInfo::exists(file) &&
            !askYesNo(core::GetLangMessage(core_, core::msg::kFileExists, {file.toStdString()})))
            return false;
    }
    if (!core::SaveDeviceFile(*keys, file.toStdString(), model_.device, model_.brand, model_.model,
                              library_)) {
        // A failed write reports only the file name.
        say(file, QStringLiteral("Error"));
        return false;
    }
    return true;
}

void CodeEditorDialog::updateActions() {
    actMySave_->setEnabled(model_.canSave());
    actvMySaveAs_->setEnabled(model_.canAdd());
    actvSaveRawFile_->setEnabled(model_.canExport());
    actMoveDel_->setEnabled(keyGrid_->rowCount() > 0);
    actProtocol_->setEnabled(keyGrid_->rowCount() > 0);
    const bool connected = bridge_ != nullptr && bridge_->link().Connected();
    // While checked, the learning action stays enabled, so learning can still be turned off after
    // the device disconnects.
    actSetLearning_->setEnabled(actSetLearning_->isChecked() || (connected && keyGrid_->rowCount() > 0));
}

void CodeEditorDialog::updateCaption() {
    setWindowTitle(toQString(model_.caption(core::GetLangMessage(core_, core::msg::kCodeEditorTitle))));
}

bool CodeEditorDialog::confirmClose() {
    syncEdits();
    // syncEdits runs first, so name edits count when the model decides whether to ask.
    if (!model_.closeNeedsQuestion()) return true;
    const core::forms::PromptAnswer answer =
        prompts_.askYesNoCancel(core::GetLangMessage(core_, core::msg::kUnsavedCodeSet, {model_.codeLabel()}),
                                core::GetLangMessage(core_, core::msg::kInformationCaption));
    if (answer == core::forms::PromptAnswer::No) return true;
    // Yes closes only if the save succeeded and left nothing modified; a refused or failed save
    // keeps the dialog open.
    if (answer == core::forms::PromptAnswer::Yes) return saveIntoDatabase(false) && !model_.modified();
    return false;
}

void CodeEditorDialog::closeEvent(QCloseEvent* event) {
    // closing_ is set once reject has confirmed, so a close arriving after that does not ask a
    // second time.
    if (closing_ || confirmClose()) {
        stopLearning();
        event->accept();
    } else {
        event->ignore();
    }
}

bool CodeEditorDialog::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // The event is consumed here, so the tip shows in this dialog's own status bar.
        statusLine_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void CodeEditorDialog::reject() {
    if (!confirmClose()) return;
    stopLearning();
    // Set before QDialog::reject, so closeEvent accepts without asking again.
    closing_ = true;
    QDialog::reject();
}

} // namespace ir::library::forms
