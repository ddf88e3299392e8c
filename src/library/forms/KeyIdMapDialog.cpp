#include "library/forms/KeyIdMapDialog.h"

#include "core/KeyIdMapFile.h"
#include "core/KeyIdMapStore.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::library::forms {

using core::forms::toQString;

namespace {
constexpr int kFirstMapColumn = 3; // 0 No., 1 name, 2 default KeyID, 3 .. 10 maps, 11 key index

QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
} // namespace

bool KeyIdMapDialog::canEdit(const core::CoreState& core, const core::Project& info,
                             const std::function<void(const QString&)>& tell) {
    if (info.Keys.size() <= core::kKeyIdMapKeys) return true;
    tell(toQString(
        core::GetLangMessage(core, core::msg::kTooManyKeysForMap,
                             {std::to_string(info.Keys.size()), std::to_string(core::kKeyIdMapKeys)})));
    return false;
}

KeyIdMapDialog::KeyIdMapDialog(const core::CoreState& core, core::Project& info,
                               const core::KeyNameGroupList& groups, QWidget* parent)
    : QDialog(parent), core_(core), info_(info), model_(info, groups) {
    setObjectName(QStringLiteral("frmModelEditor"));
    setWindowTitle(QStringLiteral("Key ID Management"));

    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumContentsLength(16);
        return c;
    };
    pageCombo = combo("ComboBox2");
    groupCombo = combo("ComboBox1");
    auto* label2 = new QLabel(QStringLiteral("Target Device"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(pageCombo);
    auto* label1 = new QLabel(QStringLiteral("Source Device"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(groupCombo);

    mapGrid = new QTableWidget(0, kFirstMapColumn + KeyIdMapEditorModel::kMaps + 1, this);
    mapGrid->setObjectName(QStringLiteral("tsGrid1"));
    QStringList headings{QStringLiteral("No."), QStringLiteral("Key Name"), QStringLiteral("KeyID")};
    const QString mapWord = toQString(core::GetLangMessage(core_, core::msg::kKeyIdMapHeading));
    for (int m = 1; m <= KeyIdMapEditorModel::kMaps; ++m)
        headings << mapWord + QString::number(m);
    headings << QString();
    mapGrid->setHorizontalHeaderLabels(headings);
    mapGrid->setColumnHidden(kFirstMapColumn + KeyIdMapEditorModel::kMaps, true);
    mapGrid->verticalHeader()->hide();
    mapGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    activeMapGrid = new QTableWidget(1, 1 + KeyIdMapEditorModel::kMaps, this);
    activeMapGrid->setObjectName(QStringLiteral("tsGrid3"));
    activeMapGrid->horizontalHeader()->hide();
    activeMapGrid->verticalHeader()->hide();
    activeMapGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activeMapGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    activeMapGrid->setFixedHeight(activeMapGrid->rowHeight(0) + 2 * activeMapGrid->frameWidth());
    activeMapGrid->setItem(0, 0,
                           readOnly(toQString(core::GetLangMessage(core_, core::msg::kActiveKeyIdMap))));

    sourceGrid = new QTableWidget(0, 2, this);
    sourceGrid->setObjectName(QStringLiteral("tsGrid2"));
    sourceGrid->setHorizontalHeaderLabels({QStringLiteral("Source keyid map"), QString()});
    sourceGrid->setColumnHidden(1, true);
    sourceGrid->verticalHeader()->hide();
    sourceGrid->horizontalHeader()->setStretchLastSection(true);
    sourceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sourceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sourceGrid->setMaximumWidth(220);

    leftKeysOnly = new QCheckBox(QStringLiteral("Only show left keys"), this);
    leftKeysOnly->setObjectName(QStringLiteral("CheckBox2"));
    printCellButton = new QPushButton(QStringLiteral("Print current cell"), this);
    printCellButton->setObjectName(QStringLiteral("Action1"));
    okButton = new QPushButton(QStringLiteral("&Ok"), this);
    okButton->setObjectName(QStringLiteral("btnOk"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(label2);
    top->addWidget(pageCombo);
    top->addSpacing(16);
    top->addWidget(label1);
    top->addWidget(groupCombo);
    top->addStretch();
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(mapGrid);
    left->addWidget(activeMapGrid);
    auto* right = new QVBoxLayout;
    right->addWidget(sourceGrid);
    right->addWidget(leftKeysOnly);
    right->addWidget(printCellButton);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    showMessage = [this](const QString& text) { ir::core::forms::informationBox(this, windowTitle(), text); };

    core::forms::translateForm(this, core_);

    filling_ = true;
    for (const std::string& name : model_.pageNames())
        pageCombo->addItem(toQString(name));
    for (const std::string& name : model_.groupNames())
        groupCombo->addItem(toQString(name));
    filling_ = false;
    fillGrid();
    fillActive();
    fillSource();

    // The active-map row lines up under the map columns.
    auto alignActive = [this] {
        activeMapGrid->setColumnWidth(0, mapGrid->columnWidth(0) + mapGrid->columnWidth(1) +
                                             mapGrid->columnWidth(2));
        for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m)
            activeMapGrid->setColumnWidth(1 + m, mapGrid->columnWidth(kFirstMapColumn + m));
    };
    mapGrid->setColumnWidth(0, 40);
    mapGrid->setColumnWidth(1, 100);
    mapGrid->setColumnWidth(2, 100);
    for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m)
        mapGrid->setColumnWidth(kFirstMapColumn + m, 56);
    alignActive();
    connect(mapGrid->horizontalHeader(), &QHeaderView::sectionResized, this, alignActive);
    connect(mapGrid->horizontalScrollBar(), &QScrollBar::valueChanged, activeMapGrid->horizontalScrollBar(),
            &QScrollBar::setValue);

    connect(pageCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_) return;
        model_.setPage(i);
        fillGrid();
        fillActive();
    });
    connect(groupCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_) return;
        model_.setGroup(i);
        fillSource();
        fillGrid();
    });
    connect(mapGrid, &QTableWidget::cellChanged, this, &KeyIdMapDialog::cellChanged);
    connect(activeMapGrid, &QTableWidget::cellChanged, this, &KeyIdMapDialog::activeChanged);
    connect(mapGrid, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int oldColumn) {
        if (column != oldColumn && leftKeysOnly->isChecked()) fillSource();
        updateActions();
    });
    connect(sourceGrid, &QTableWidget::currentCellChanged, this, &KeyIdMapDialog::updateActions);
    connect(leftKeysOnly, &QCheckBox::toggled, this, &KeyIdMapDialog::fillSource);
    connect(printCellButton, &QPushButton::clicked, this, &KeyIdMapDialog::printCurrentCell);
    connect(okButton, &QPushButton::clicked, this, &KeyIdMapDialog::applyAndAccept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 520); // all eight maps in view
    updateActions();
}

void KeyIdMapDialog::fillGrid() {
    filling_ = true;
    const auto& rows = model_.rows();
    mapGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        mapGrid->setItem(r, 0, readOnly(QString::number(row.number)));
        mapGrid->setItem(r, 1, readOnly(toQString(row.name)));
        mapGrid->setItem(r, 2, readOnly(toQString(row.defaultKeyId)));
        for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m) {
            auto* item = new QTableWidgetItem(toQString(row.maps[static_cast<std::size_t>(m)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            mapGrid->setItem(r, kFirstMapColumn + m, item);
        }
        mapGrid->setItem(r, kFirstMapColumn + KeyIdMapEditorModel::kMaps,
                         readOnly(QString::number(row.keyIndex)));
    }
    filling_ = false;
}

void KeyIdMapDialog::fillActive() {
    filling_ = true;
    const std::uint8_t active = model_.activeMap();
    for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(active == m ? Qt::Checked : Qt::Unchecked);
        activeMapGrid->setItem(0, 1 + m, item);
    }
    filling_ = false;
}

std::optional<int> KeyIdMapDialog::currentMap() const {
    const int column = mapGrid->currentColumn();
    if (column < kFirstMapColumn || column >= kFirstMapColumn + KeyIdMapEditorModel::kMaps)
        return std::nullopt;
    return column - kFirstMapColumn;
}

void KeyIdMapDialog::fillSource() {
    const auto list = model_.sourceList(leftKeysOnly->isChecked(), currentMap());
    sourceGrid->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        sourceGrid->setItem(r, 0, new QTableWidgetItem(toQString(list[static_cast<std::size_t>(r)].text)));
        sourceGrid->setItem(r, 1,
                            new QTableWidgetItem(QString::number(list[static_cast<std::size_t>(r)].keyId)));
    }
    updateActions();
}

void KeyIdMapDialog::cellChanged(int row, int column) {
    if (filling_) return;
    const int map = column - kFirstMapColumn;
    if (row < 0 || map < 0 || map >= KeyIdMapEditorModel::kMaps) return;
    const auto result =
        model_.setCell(static_cast<std::size_t>(row), map, mapGrid->item(row, column)->text().toStdString());
    if (result == KeyIdMapEditorModel::CellResult::NotANumber) {
        filling_ = true;
        mapGrid->item(row, column)->setText(QString());
        filling_ = false;
        showMessage(toQString(core::GetLangMessage(core_, core::msg::kKeyIdNotNumber)));
    }
}

void KeyIdMapDialog::activeChanged(int row, int column) {
    if (filling_ || row != 0 || column < 1) return;
    model_.setActiveMap(column - 1, activeMapGrid->item(0, column)->checkState() == Qt::Checked);
    fillActive();
}

void KeyIdMapDialog::printCurrentCell() {
    const auto map = currentMap();
    const int row = mapGrid->currentRow();
    const int source = sourceGrid->currentRow();
    if (!map || row < 0 || source < 0) return;
    const int keyId = sourceGrid->item(source, 1)->text().toInt();
    model_.assign(static_cast<std::size_t>(row), *map, keyId);
    filling_ = true;
    mapGrid->item(row, kFirstMapColumn + *map)->setText(QString::number(keyId));
    filling_ = false;
    if (leftKeysOnly->isChecked()) fillSource();
}

void KeyIdMapDialog::updateActions() {
    printCellButton->setEnabled(mapGrid->currentRow() >= 0 && currentMap().has_value() &&
                                sourceGrid->currentRow() >= 0);
}

void KeyIdMapDialog::applyAndAccept() {
    model_.applyTo(info_);
    accept();
}

bool editKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   QWidget* parent) {
    auto tell = [parent](const QString& text) {
        ir::core::forms::informationBox(parent, QStringLiteral("Key ID Management"), text);
    };
    if (!KeyIdMapDialog::canEdit(core, info, tell)) return false;
    KeyIdMapDialog dialog(core, info, groups, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    const core::KeyIdMapStore store(core.AppPath);
    switch (store.save(info)) {
    case core::KeyIdMapResult::Ok:
        return true;
    case core::KeyIdMapResult::TooManyKeys:
        return KeyIdMapDialog::canEdit(core, info, tell);
    default:
        tell(QString::fromStdString(store.file().string()));
        return false;
    }
}

void loadKeyIdMaps(const core::CoreState& core, core::Project& info, const core::MessageReporter& reporter) {
    const core::KeyIdMapResult loaded = core::KeyIdMapStore(core.AppPath).load(info);
    if (loaded == core::KeyIdMapResult::Damaged || loaded == core::KeyIdMapResult::Unreadable)
        reporter.show(core::GetLangMessage(core, core::msg::kKeyIdMapDamaged), "Key ID Management");
}

} // namespace ir::library::forms
