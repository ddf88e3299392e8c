/*
 * Shows a grid of key numbers with their main name and aliases, backed by KeyCareEditorModel,
 * beside a searchable list from the key-name library. Grid edits, library names written into the
 * current cell, moves, deletions and names from a chosen code set all go to the model first. The
 * grid is then refilled or patched with filling_ raised, so its cellChanged signal does not feed
 * the change back. The actions are re-enabled after each step from the current cell and the
 * model's state. A changed library is written when the dialog hides or is destroyed, and refill
 * reuses a kept dialog for another model.
 */
#include "library/forms/KeyCareDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

namespace ir::library::forms {

using core::forms::toQString;

namespace {
// Grid column c (c ≥ 1) holds model name c - 1, so column 1 is the main name and column 2 the
// first alias.
constexpr int kNumberColumn = 0; // then the main name and the aliases

} // namespace

KeyCareDialog::KeyCareDialog(const core::CoreState& core, core::KeyNameStore& names, std::int64_t modelId,
                             const std::vector<core::ModelKeyEntry>& entries, CodeSetPicker pickCodeSet,
                             QWidget* parent)
    : QDialog(parent), core_(core), ownPrompts_(core, this), names_(names), modelId_(modelId),
      model_(names.KeyCareItems, entries), library_(core.AppPath), pickCodeSet_(std::move(pickCodeSet)) {
    setObjectName(QStringLiteral("frmKeyCare"));
    setWindowTitle(QStringLiteral("Similar key names management"));

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* name, const char* text) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actSave_ = action("actSave", "Save");
    actSave_->setShortcut(QKeySequence::Save);
    actUp_ = action("actUp", "Move up");
    actDown_ = action("actDown", "Move down");
    actDelCell_ = action("actDelCell", "Delete Cell");
    actDelCell_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actOpenRemote_ = action("actOpenRemote", "Open a remote key name");
    actClose_ = action("actClose", "Close");
    actWrite_ = action("actWrite", "Input current cell");
    // actWrite_ is left off the toolbar; the user reaches it through the button beside the search
    // box.
    for (QAction* a : {actSave_, actUp_, actDown_, actDelCell_, actOpenRemote_, actClose_})
        toolBar_->addAction(a);

    // One number column plus one column for each of the model's names.
    nameGrid_ = new QTableWidget(0, 1 + KeyCareEditorModel::kNames, this);
    nameGrid_->setObjectName(QStringLiteral("tsGrid1"));
    nameGrid_->verticalHeader()->hide();
    nameGrid_->setColumnWidth(kNumberColumn, 40);
    nameGrid_->setStyleSheet(
        QStringLiteral("QTableWidget#tsGrid1::item:focus { background: yellow; color: black; }"));

    librarySearch_ = new QLineEdit(this);
    librarySearch_->setObjectName(QStringLiteral("Edit1"));
    librarySearch_->setClearButtonEnabled(true);
    auto* write = new QToolButton(this);
    write->setObjectName(QStringLiteral("btnWrite"));
    write->setDefaultAction(actWrite_);
    libraryGrid_ = new QTableWidget(0, 1, this);
    libraryGrid_->setObjectName(QStringLiteral("tsGrid2"));
    libraryGrid_->horizontalHeader()->hide();
    libraryGrid_->horizontalHeader()->setStretchLastSection(true);
    libraryGrid_->verticalHeader()->hide();
    libraryGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    libraryGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    libraryGrid_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* search = new QHBoxLayout;
    search->addWidget(librarySearch_, 1);
    search->addWidget(write);
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    right->addWidget(libraryGrid_, 1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(240);
    auto* middle = new QHBoxLayout;
    middle->addWidget(nameGrid_, 1);
    middle->addWidget(rightBox);
    auto* main = new QVBoxLayout(this);
    main->addWidget(toolBar_);
    main->addLayout(middle, 1);

    connect(actSave_, &QAction::triggered, this, &KeyCareDialog::save);
    connect(actWrite_, &QAction::triggered, this, &KeyCareDialog::writeCurrent);
    connect(actUp_, &QAction::triggered, this, [this] { moveCurrent(true); });
    connect(actDown_, &QAction::triggered, this, [this] { moveCurrent(false); });
    connect(actDelCell_, &QAction::triggered, this, &KeyCareDialog::deleteCells);
    connect(actOpenRemote_, &QAction::triggered, this, &KeyCareDialog::openRemote);
    connect(actClose_, &QAction::triggered, this, &QDialog::close);
    // Each change of the search text refilters the library list; nameChanged also sets this text,
    // so typing a name in the grid shows the matching library names.
    connect(librarySearch_, &QLineEdit::textChanged, this, &KeyCareDialog::fillLibrary);
    connect(nameGrid_, &QTableWidget::cellChanged, this, &KeyCareDialog::nameChanged);
    connect(nameGrid_, &QTableWidget::currentCellChanged, this, &KeyCareDialog::updateActions);
    connect(libraryGrid_, &QTableWidget::currentCellChanged, this, &KeyCareDialog::updateActions);
    connect(libraryGrid_, &QTableWidget::cellDoubleClicked, this, &KeyCareDialog::writeCurrent);

    // The library has to be loaded before fillLibrary filters it, and updateActions comes last so
    // it sees both grids filled.
    translate();
    library_.load();
    fillNames();
    fillLibrary();
    resize(900, 520);
    updateActions();
}

KeyCareDialog::~KeyCareDialog() {
    // The library is also written on destruction, for a dialog deleted without being hidden; only
    // a changed library is written.
    if (library_.changed()) library_.save();
}

void KeyCareDialog::translate() {
    // Headings run "No.", the main-name heading, then the alias heading numbered from 1; if kNames
    // were 4, they would be No., name, alias 1, alias 2 and alias 3.
    QStringList headings{QStringLiteral("No."),
                         toQString(core::GetLangMessage(core_, core::msg::kKeyNameHeading))};
    const QString alias = toQString(core::GetLangMessage(core_, core::msg::kAliasHeading));
    for (int n = 1; n < KeyCareEditorModel::kNames; ++n)
        headings << alias + QString::number(n);
    nameGrid_->setHorizontalHeaderLabels(headings);
    core::forms::translateForm(this, core_);
    // Recorded so that refill translates again only after a change of language.
    translatedLanguage_ = core_.LangIndex;
}

void KeyCareDialog::refill(std::int64_t modelId, const std::vector<core::ModelKeyEntry>& entries) {
    modelId_ = modelId;
    // A fresh model and library replace the old ones, so edits left unsaved from an earlier
    // opening are dropped.
    model_ = KeyCareEditorModel(names_.KeyCareItems, entries);
    library_ = core::KeyNameLibrary(core_.AppPath);
    library_.load();
    // closing_ may still be set by the last reject; it is cleared so the next close asks again.
    closing_ = false;
    // The texts again only when the language changed since.
    if (translatedLanguage_ != core_.LangIndex) translate();
    {
        // With the search box silenced, clearing it does not run fillLibrary at this point; the
        // list is filled once, below, after the names.
        const QSignalBlocker quiet(librarySearch_);
        librarySearch_->clear();
    }
    // The current cell of the previous model is cleared, so nothing stays selected in the new
    // grid.
    nameGrid_->setCurrentCell(-1, -1);
    nameGrid_->clearSelection();
    fillNames();
    nameGrid_->scrollToTop();
    fillLibrary();
    libraryGrid_->setCurrentCell(-1, -1);
    libraryGrid_->scrollToTop();
    updateActions();
}

void KeyCareDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (library_.changed()) library_.save();
}

void KeyCareDialog::fillNames() {
    // setItem raises cellChanged for each cell; filling_ makes nameChanged ignore those signals.
    filling_ = true;
    const auto& rows = model_.rows();
    nameGrid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < nameGrid_->rowCount(); ++r) {
        auto* number = new QTableWidgetItem(QString::number(rows[static_cast<std::size_t>(r)].number));
        // The key number is shown but cannot be edited.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        nameGrid_->setItem(r, kNumberColumn, number);
        for (int n = 0; n < KeyCareEditorModel::kNames; ++n)
            nameGrid_->setItem(r, 1 + n,
                               new QTableWidgetItem(toQString(model_.name(static_cast<std::size_t>(r), n))));
    }
    filling_ = false;
}

void KeyCareDialog::fillLibrary() {
    // filter returns indexes into library_.names(); each row shows the name at its index.
    const auto shown = library_.filter(librarySearch_->text().toStdString());
    libraryGrid_->setRowCount(static_cast<int>(shown.size()));
    for (int r = 0; r < libraryGrid_->rowCount(); ++r)
        libraryGrid_->setItem(
            r, 0, new QTableWidgetItem(toQString(library_.names()[shown[static_cast<std::size_t>(r)]])));
    updateActions();
}

KeyCareEditorModel::Cell KeyCareDialog::current() const {
    // Grid column c maps to name c - 1, so the number column gives -1 and having no current column
    // gives -2; a missing row is read as row 0, so callers check currentRow first.
    return {static_cast<std::size_t>(std::max(0, nameGrid_->currentRow())), nameGrid_->currentColumn() - 1};
}

void KeyCareDialog::setCurrent(KeyCareEditorModel::Cell cell) {
    nameGrid_->setCurrentCell(static_cast<int>(cell.row), cell.name + 1);
}

void KeyCareDialog::nameChanged(int row, int column) {
    // Changes made while the grid is being filled, and changes in the number column, are not user
    // edits.
    if (filling_ || column < 1) return;
    const QString text = nameGrid_->item(row, column)->text();
    model_.setName(static_cast<std::size_t>(row), column - 1, text.toStdString());
    // The typed name becomes the library search, which refilters the list to similar names.
    librarySearch_->setText(text);
    updateActions();
}

void KeyCareDialog::writeCurrent() {
    const int source = libraryGrid_->currentRow();
    // A library row and a name cell (grid column 1 or later) must both be current.
    if (source < 0 || nameGrid_->currentRow() < 0 || nameGrid_->currentColumn() < 1) return;
    const std::string text = libraryGrid_->item(source, 0)->text().toStdString();
    const auto at = current();
    // writeName gives back the cell that becomes current after the write.
    const auto next = model_.writeName(at, text);
    // Only the written cell is patched, with filling_ raised, so nameChanged does not write it
    // into the model again or change the search.
    filling_ = true;
    nameGrid_->item(static_cast<int>(at.row), at.name + 1)->setText(toQString(text));
    filling_ = false;
    setCurrent(next);
    updateActions();
}

void KeyCareDialog::moveCurrent(bool up) {
    if (nameGrid_->currentRow() < 0) return;
    const auto at = current();
    const auto to = model_.move(at, up);
    // When the model cannot move the name, nothing is patched.
    if (to == at) return;
    filling_ = true;
    // The model changed both the starting and the target cell, so each is read back from it.
    nameGrid_->item(static_cast<int>(at.row), at.name + 1)->setText(toQString(model_.name(at.row, at.name)));
    nameGrid_->item(static_cast<int>(to.row), to.name + 1)->setText(toQString(model_.name(to.row, to.name)));
    filling_ = false;
    setCurrent(to);
    updateActions();
}

void KeyCareDialog::deleteCells() {
    const auto ranges = nameGrid_->selectedRanges();
    std::vector<KeyCareEditorModel::Cell> cells;
    // Every cell of every selected range becomes a model cell, with grid column c giving name c -
    // 1.
    for (const auto& range : ranges)
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
            for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
                cells.push_back({static_cast<std::size_t>(r), c - 1});
    // With no selection, only the current cell is cleared.
    if (cells.empty() && nameGrid_->currentRow() >= 0) cells.push_back(current());
    model_.clearCells(cells);
    // The cleared cells may be anywhere, so the whole grid is refilled.
    fillNames();
    updateActions();
}

void KeyCareDialog::openRemote() {
    if (!pickCodeSet_) return;
    const auto at = current();
    const auto keys = pickCodeSet_(this);
    // Nothing is refilled when the picker returns no code set or the model does not take its
    // names.
    if (!keys || !model_.applyCodeSetNames(at.name, *keys)) return;
    fillNames();
    updateActions();
}

void KeyCareDialog::updateActions() {
    const int row = nameGrid_->currentRow();
    const auto at = current();
    actWrite_->setEnabled(libraryGrid_->currentRow() >= 0);
    actUp_->setEnabled(row >= 0 && model_.canMove(at, true));
    actDown_->setEnabled(row >= 0 && model_.canMove(at, false));
    actDelCell_->setEnabled(row >= 0);
    // Only on an alias column (name index 1 or more, grid column 2 or later), and only when a
    // picker was given.
    actOpenRemote_->setEnabled(row >= 0 && at.name >= 1 && static_cast<bool>(pickCodeSet_));
    // Save is enabled only while the model has unsaved changes.
    actSave_->setEnabled(model_.modified());
}

bool KeyCareDialog::save() {
    if (!model_.save(names_, library_, modelId_)) {
        // The warning names the model's KeyCare file under the application folder, with the
        // dialog's title as its caption.
        prompts_->tell((names_.appFolder() / core::KeyCareFileName(modelId_)).string(),
                       core::forms::toStdString(windowTitle()), core::forms::MessageKind::Warning);
        return false;
    }
    // Saving may add names to the library, so the list is refilled.
    fillLibrary();
    updateActions();
    return true;
}

bool KeyCareDialog::confirmClose() {
    // Without changes the dialog closes without asking.
    if (!model_.modified()) return true;
    const core::forms::PromptAnswer answer =
        prompts_->askYesNoCancel(core::GetLangMessage(core_, core::msg::kSaveKeyNames),
                                 core::GetLangMessage(core_, core::msg::kInformationCaption));
    // No discards the changes and closes; Yes closes only if the save succeeds; any other answer
    // keeps the dialog open.
    if (answer == core::forms::PromptAnswer::No) return true;
    if (answer == core::forms::PromptAnswer::Yes) return save();
    return false;
}

void KeyCareDialog::closeEvent(QCloseEvent* event) {
    // Once reject has asked, closing_ lets a close event through without asking a second time.
    if (closing_ || confirmClose())
        event->accept();
    else
        event->ignore();
}

void KeyCareDialog::reject() {
    // If the user cancels the question, the dialog stays open.
    if (!confirmClose()) return;
    closing_ = true;
    QDialog::reject();
}

} // namespace ir::library::forms
