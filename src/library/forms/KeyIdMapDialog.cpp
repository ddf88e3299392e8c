/*
 * Edits the KeyID maps of a project. It shows a grid of keys with their name, default KeyID and
 * map columns, a one-row grid of check boxes choosing the active map, and a list of source KeyIDs
 * from the chosen group that can be printed into the current cell. All edits go to a
 * KeyIdMapEditorModel made for each opening, and the project changes only when OK calls applyTo.
 * editKeyIdMaps checks the key count, makes or refills a kept dialog, runs it and saves through
 * KeyIdMapStore; loadKeyIdMaps reads the maps and reports a damaged or unreadable file.
 */
#include "library/forms/KeyIdMapDialog.h"

#include "core/KeyIdMapFile.h"
#include "core/KeyIdMapStore.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::library::forms {

using core::forms::toQString;

namespace {
constexpr const char* kCaption = "Key ID Management";
// With the eight maps of this comment the grid has twelve columns; the last one holds the key
// index and is hidden.
constexpr int kFirstMapColumn = 3; // 0 No., 1 name, 2 default KeyID, 3 .. 10 maps, 11 key index

// The user cannot edit this item, though it can still be selected.
QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
} // namespace

bool KeyIdMapDialog::canEdit(const core::CoreState& core, const core::Project& info,
                             core::forms::UserPrompts& prompts) {
    // A project with up to kKeyIdMapKeys keys can be edited; with more, the user is told both
    // counts and false is returned.
    if (info.Keys.size() <= core::kKeyIdMapKeys) return true;
    prompts.tell(
        core::GetLangMessage(core, core::msg::kTooManyKeysForMap,
                             {std::to_string(info.Keys.size()), std::to_string(core::kKeyIdMapKeys)}),
        kCaption, core::forms::MessageKind::Information);
    return false;
}

KeyIdMapDialog::KeyIdMapDialog(const core::CoreState& core, core::Project& info,
                               const core::KeyNameGroupList& groups, QWidget* parent)
    : QDialog(parent), core_(core), ownPrompts_(core, this), info_(&info) {
    setObjectName(QStringLiteral("frmModelEditor"));
    setWindowTitle(QStringLiteral("Key ID Management"));

    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumContentsLength(16);
        return c;
    };
    pageCombo_ = combo("ComboBox2");
    groupCombo_ = combo("ComboBox1");
    auto* label2 = new QLabel(QStringLiteral("Target Device"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(pageCombo_);
    auto* label1 = new QLabel(QStringLiteral("Source Device"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(groupCombo_);

    // Three fixed columns, one column per map, and the hidden key-index column.
    mapGrid_ = new QTableWidget(0, kFirstMapColumn + KeyIdMapEditorModel::kMaps + 1, this);
    mapGrid_->setObjectName(QStringLiteral("tsGrid1"));
    mapGrid_->setColumnHidden(kFirstMapColumn + KeyIdMapEditorModel::kMaps, true);
    mapGrid_->verticalHeader()->hide();
    mapGrid_->setSelectionMode(QAbstractItemView::SingleSelection);

    // One row: a caption cell, then one check box cell under each map column.
    activeMapGrid_ = new QTableWidget(1, 1 + KeyIdMapEditorModel::kMaps, this);
    activeMapGrid_->setObjectName(QStringLiteral("tsGrid3"));
    activeMapGrid_->horizontalHeader()->hide();
    activeMapGrid_->verticalHeader()->hide();
    activeMapGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activeMapGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is fixed at the height of its single row plus its frame.
    activeMapGrid_->setFixedHeight(activeMapGrid_->rowHeight(0) + 2 * activeMapGrid_->frameWidth());

    sourceGrid_ = new QTableWidget(0, 2, this);
    sourceGrid_->setObjectName(QStringLiteral("tsGrid2"));
    sourceGrid_->setHorizontalHeaderLabels({QStringLiteral("Source keyid map"), QString()});
    // The hidden column holds the KeyID that printCurrentCell reads; column 0 holds only the shown
    // text.
    sourceGrid_->setColumnHidden(1, true);
    sourceGrid_->verticalHeader()->hide();
    sourceGrid_->horizontalHeader()->setStretchLastSection(true);
    sourceGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sourceGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sourceGrid_->setMaximumWidth(220);

    leftKeysOnly_ = new QCheckBox(QStringLiteral("Only show left keys"), this);
    leftKeysOnly_->setObjectName(QStringLiteral("CheckBox2"));
    printCellButton_ = new QPushButton(QStringLiteral("Print current cell"), this);
    printCellButton_->setObjectName(QStringLiteral("Action1"));
    okButton_ = new QPushButton(QStringLiteral("&Ok"), this);
    okButton_->setObjectName(QStringLiteral("btnOk"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(label2);
    top->addWidget(pageCombo_);
    top->addSpacing(16);
    top->addWidget(label1);
    top->addWidget(groupCombo_);
    top->addStretch();
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(mapGrid_);
    left->addWidget(activeMapGrid_);
    auto* right = new QVBoxLayout;
    right->addWidget(sourceGrid_);
    right->addWidget(leftKeysOnly_);
    right->addWidget(printCellButton_);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    // refill translates, fills the combos and fills every grid before the column widths below are
    // set.
    refill(info, groups);

    // The active-map row lines up under the map columns.
    auto alignActive = [this] {
        // The caption cell spans the three fixed columns, so each check box sits under its own map
        // column.
        activeMapGrid_->setColumnWidth(0, mapGrid_->columnWidth(0) + mapGrid_->columnWidth(1) +
                                              mapGrid_->columnWidth(2));
        for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m)
            activeMapGrid_->setColumnWidth(1 + m, mapGrid_->columnWidth(kFirstMapColumn + m));
    };
    mapGrid_->setColumnWidth(0, 40);
    mapGrid_->setColumnWidth(1, 100);
    mapGrid_->setColumnWidth(2, 100);
    for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m)
        mapGrid_->setColumnWidth(kFirstMapColumn + m, 56);
    alignActive();
    // The active row is realigned whenever a map grid column is resized, and follows the map
    // grid's horizontal scrolling, even though its own scroll bars are off.
    connect(mapGrid_->horizontalHeader(), &QHeaderView::sectionResized, this, alignActive);
    connect(mapGrid_->horizontalScrollBar(), &QScrollBar::valueChanged, activeMapGrid_->horizontalScrollBar(),
            &QScrollBar::setValue);

    connect(pageCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // refill raises filling_ while it clears and refills the combos, so their index signals do
        // not reach the model halfway through.
        if (filling_) return;
        // A new target device changes the map grid and the active map.
        model_->setPage(i);
        fillGrid();
        fillActive();
    });
    connect(groupCombo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_) return;
        // A new source device changes the source list and the grid.
        model_->setGroup(i);
        fillSource();
        fillGrid();
    });
    connect(mapGrid_, &QTableWidget::cellChanged, this, &KeyIdMapDialog::cellChanged);
    connect(activeMapGrid_, &QTableWidget::cellChanged, this, &KeyIdMapDialog::activeChanged);
    connect(mapGrid_, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int oldColumn) {
        // With "Only show left keys" ticked, the source list depends on the current map column, so
        // it is rebuilt when the column changes.
        if (column != oldColumn && leftKeysOnly_->isChecked()) fillSource();
        updateActions();
    });
    connect(sourceGrid_, &QTableWidget::currentCellChanged, this, &KeyIdMapDialog::updateActions);
    connect(leftKeysOnly_, &QCheckBox::toggled, this, &KeyIdMapDialog::fillSource);
    connect(printCellButton_, &QPushButton::clicked, this, &KeyIdMapDialog::printCurrentCell);
    connect(okButton_, &QPushButton::clicked, this, &KeyIdMapDialog::applyAndAccept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 520); // all eight maps in view
    updateActions();
}

void KeyIdMapDialog::translate() {
    QStringList headings{QStringLiteral("No."), QStringLiteral("Key Name"), QStringLiteral("KeyID")};
    const QString mapWord = toQString(core::GetLangMessage(core_, core::msg::kKeyIdMapHeading));
    for (int m = 1; m <= KeyIdMapEditorModel::kMaps; ++m)
        headings << mapWord + QString::number(m);
    // Empty heading for the hidden key-index column.
    headings << QString();
    mapGrid_->setHorizontalHeaderLabels(headings);
    // The caption goes in cell 0 of the active row, which cannot be edited.
    activeMapGrid_->setItem(0, 0,
                            readOnly(toQString(core::GetLangMessage(core_, core::msg::kActiveKeyIdMap))));
    core::forms::translateForm(this, core_);
    translatedLanguage_ = core_.LangIndex;
}

void KeyIdMapDialog::refill(core::Project& info, const core::KeyNameGroupList& groups) {
    info_ = &info;
    // emplace replaces any earlier model, dropping edits that were never applied.
    model_.emplace(info, groups);
    // The texts again only when the language changed since.
    if (translatedLanguage_ != core_.LangIndex) translate();

    filling_ = true;
    pageCombo_->clear();
    for (const std::string& name : model_->pageNames())
        pageCombo_->addItem(toQString(name));
    groupCombo_->clear();
    for (const std::string& name : model_->groupNames())
        groupCombo_->addItem(toQString(name));
    leftKeysOnly_->setChecked(false);
    // Neither grid keeps a current cell from the previous opening.
    mapGrid_->setCurrentCell(-1, -1);
    sourceGrid_->setCurrentCell(-1, -1);
    filling_ = false;
    // The grids are filled only after filling_ is lowered, and each grid's own fill raises it
    // again.
    fillGrid();
    fillActive();
    fillSource();
    mapGrid_->scrollToTop();
    updateActions();
}

void KeyIdMapDialog::fillGrid() {
    // Guards cellChanged while every cell is replaced.
    filling_ = true;
    const auto& rows = model_->rows();
    mapGrid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        mapGrid_->setItem(r, 0, readOnly(QString::number(row.number)));
        mapGrid_->setItem(r, 1, readOnly(toQString(row.name)));
        mapGrid_->setItem(r, 2, readOnly(toQString(row.defaultKeyId)));
        for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m) {
            auto* item = new QTableWidgetItem(toQString(row.maps[static_cast<std::size_t>(m)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            mapGrid_->setItem(r, kFirstMapColumn + m, item);
        }
        // The key index goes in the hidden last column.
        mapGrid_->setItem(r, kFirstMapColumn + KeyIdMapEditorModel::kMaps,
                          readOnly(QString::number(row.keyIndex)));
    }
    filling_ = false;
}

void KeyIdMapDialog::fillActive() {
    filling_ = true;
    // Only the box of the model's active map is ticked; an index of kMaps or more leaves every box
    // unticked.
    const std::uint8_t active = model_->activeMap();
    for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m) {
        auto* item = new QTableWidgetItem;
        // Check box cells only: they can be ticked, but no text can be typed in them.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(active == m ? Qt::Checked : Qt::Unchecked);
        activeMapGrid_->setItem(0, 1 + m, item);
    }
    filling_ = false;
}

std::optional<int> KeyIdMapDialog::currentMap() const {
    const int column = mapGrid_->currentColumn();
    // Only map columns count; the number, name, default KeyID and key-index columns give no map.
    if (column < kFirstMapColumn || column >= kFirstMapColumn + KeyIdMapEditorModel::kMaps)
        return std::nullopt;
    return column - kFirstMapColumn;
}

void KeyIdMapDialog::fillSource() {
    // The list depends on the check box and on the current map, which is empty off the map
    // columns.
    const auto list = model_->sourceList(leftKeysOnly_->isChecked(), currentMap());
    sourceGrid_->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        sourceGrid_->setItem(r, 0, new QTableWidgetItem(toQString(list[static_cast<std::size_t>(r)].text)));
        sourceGrid_->setItem(r, 1,
                             new QTableWidgetItem(QString::number(list[static_cast<std::size_t>(r)].keyId)));
    }
    updateActions();
}

void KeyIdMapDialog::cellChanged(int row, int column) {
    if (filling_) return;
    // For example, column 5 is map 2 (the third map); column 2 gives -1 and column 11 gives kMaps,
    // and both are ignored.
    const int map = column - kFirstMapColumn;
    if (row < 0 || map < 0 || map >= KeyIdMapEditorModel::kMaps) return;
    const auto result = model_->setCell(static_cast<std::size_t>(row), map,
                                        mapGrid_->item(row, column)->text().toStdString());
    // Text that is not a number is blanked in the grid, with filling_ raised, and the user is
    // told; any other result leaves the text as typed.
    if (result == KeyIdMapEditorModel::CellResult::NotANumber) {
        filling_ = true;
        mapGrid_->item(row, column)->setText(QString());
        filling_ = false;
        prompts_->tell(core::GetLangMessage(core_, core::msg::kKeyIdNotNumber),
                       core::forms::toStdString(windowTitle()), core::forms::MessageKind::Information);
    }
}

void KeyIdMapDialog::activeChanged(int row, int column) {
    // Only the check box cells of the single row count; the caption cell is ignored.
    if (filling_ || row != 0 || column < 1) return;
    model_->setActiveMap(column - 1, activeMapGrid_->item(0, column)->checkState() == Qt::Checked);
    // The boxes are rebuilt from the model's active map, so at most one stays ticked.
    fillActive();
}

void KeyIdMapDialog::printCurrentCell() {
    const auto map = currentMap();
    const int row = mapGrid_->currentRow();
    const int source = sourceGrid_->currentRow();
    if (!map || row < 0 || source < 0) return;
    // The KeyID comes from the source row's hidden column.
    const int keyId = sourceGrid_->item(source, 1)->text().toInt();
    model_->assign(static_cast<std::size_t>(row), *map, keyId);
    filling_ = true;
    // Only this cell is patched, with filling_ raised, so cellChanged does not pass it to setCell
    // again.
    mapGrid_->item(row, kFirstMapColumn + *map)->setText(QString::number(keyId));
    filling_ = false;
    // With "Only show left keys" ticked, the filtered list is rebuilt after the assignment.
    if (leftKeysOnly_->isChecked()) fillSource();
}

void KeyIdMapDialog::updateActions() {
    // A current row, a map column and a source row are all needed.
    printCellButton_->setEnabled(mapGrid_->currentRow() >= 0 && currentMap().has_value() &&
                                 sourceGrid_->currentRow() >= 0);
}

void KeyIdMapDialog::applyAndAccept() {
    // Only here do the edits reach the project.
    model_->applyTo(*info_);
    accept();
}

bool editKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   core::forms::UserPrompts& prompts, QWidget* parent) {
    // For a one-off dialog, the overload with a kept pointer makes the dialog and it is deleted
    // here; the pointer stays null when the count check fails.
    KeyIdMapDialog* dialog = nullptr;
    const bool saved = editKeyIdMaps(core, info, groups, prompts, parent, dialog);
    delete dialog;
    return saved;
}

bool editKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   core::forms::UserPrompts& prompts, QWidget* parent, KeyIdMapDialog*& kept) {
    // The key count is checked before any dialog is made or refilled.
    if (!KeyIdMapDialog::canEdit(core, info, prompts)) return false;
    // A kept dialog is refilled rather than rebuilt, keeping its widgets and column widths.
    if (kept == nullptr)
        kept = new KeyIdMapDialog(core, info, groups, parent);
    else
        kept->refill(info, groups);
    // When the dialog is cancelled, false is returned and nothing is saved; the project is
    // untouched, since applyTo runs only on OK.
    if (!prompts.runDialog(*kept)) return false;
    const core::KeyIdMapStore store(core.AppPath);
    // After OK the project already holds the edited maps, and the store writes them.
    switch (store.save(info)) {
    case core::KeyIdMapResult::Ok:
        return true;
    case core::KeyIdMapResult::TooManyKeys:
        // The count check runs again, showing its message when the keys exceed kKeyIdMapKeys, and
        // its answer is returned.
        return KeyIdMapDialog::canEdit(core, info, prompts);
    default:
        // Any other failure names the store's file.
        prompts.tell(store.file().string(), kCaption, core::forms::MessageKind::Information);
        return false;
    }
}

void loadKeyIdMaps(const core::CoreState& core, core::Project& info, const core::MessageReporter& reporter) {
    const core::KeyIdMapResult loaded = core::KeyIdMapStore(core.AppPath).load(info);
    // Only a damaged or unreadable file is reported; any other result passes without a message.
    if (loaded == core::KeyIdMapResult::Damaged || loaded == core::KeyIdMapResult::Unreadable)
        reporter.show(core::GetLangMessage(core, core::msg::kKeyIdMapDamaged), "Key ID Management");
}

} // namespace ir::library::forms
