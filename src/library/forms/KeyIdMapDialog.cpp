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
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::library::forms {

using core::forms::ToQString;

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
    tell(ToQString(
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
    ComboBox2 = combo("ComboBox2");
    ComboBox1 = combo("ComboBox1");
    auto* label2 = new QLabel(QStringLiteral("Target Device"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(ComboBox2);
    auto* label1 = new QLabel(QStringLiteral("Source Device"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(ComboBox1);

    tsGrid1 = new QTableWidget(0, kFirstMapColumn + KeyIdMapEditorModel::kMaps + 1, this);
    tsGrid1->setObjectName(QStringLiteral("tsGrid1"));
    QStringList headings{QStringLiteral("No."), QStringLiteral("Key Name"), QStringLiteral("KeyID")};
    const QString mapWord = ToQString(core::GetLangMessage(core_, core::msg::kKeyIdMapHeading));
    for (int m = 1; m <= KeyIdMapEditorModel::kMaps; ++m)
        headings << mapWord + QString::number(m);
    headings << QString();
    tsGrid1->setHorizontalHeaderLabels(headings);
    tsGrid1->setColumnHidden(kFirstMapColumn + KeyIdMapEditorModel::kMaps, true);
    tsGrid1->verticalHeader()->hide();
    tsGrid1->setSelectionMode(QAbstractItemView::SingleSelection);

    tsGrid3 = new QTableWidget(1, 1 + KeyIdMapEditorModel::kMaps, this);
    tsGrid3->setObjectName(QStringLiteral("tsGrid3"));
    tsGrid3->horizontalHeader()->hide();
    tsGrid3->verticalHeader()->hide();
    tsGrid3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tsGrid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tsGrid3->setFixedHeight(tsGrid3->rowHeight(0) + 2 * tsGrid3->frameWidth());
    tsGrid3->setItem(0, 0, readOnly(ToQString(core::GetLangMessage(core_, core::msg::kActiveKeyIdMap))));

    tsGrid2 = new QTableWidget(0, 2, this);
    tsGrid2->setObjectName(QStringLiteral("tsGrid2"));
    tsGrid2->setHorizontalHeaderLabels({QStringLiteral("Source keyid map"), QString()});
    tsGrid2->setColumnHidden(1, true);
    tsGrid2->verticalHeader()->hide();
    tsGrid2->horizontalHeader()->setStretchLastSection(true);
    tsGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tsGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    tsGrid2->setMaximumWidth(220);

    CheckBox2 = new QCheckBox(QStringLiteral("Only show left keys"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Action1 = new QPushButton(QStringLiteral("Print current cell"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(label2);
    top->addWidget(ComboBox2);
    top->addSpacing(16);
    top->addWidget(label1);
    top->addWidget(ComboBox1);
    top->addStretch();
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(tsGrid1);
    left->addWidget(tsGrid3);
    auto* right = new QVBoxLayout;
    right->addWidget(tsGrid2);
    right->addWidget(CheckBox2);
    right->addWidget(Action1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    showMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };

    core::forms::translateForm(this, core_);

    filling_ = true;
    for (const std::string& name : model_.pageNames())
        ComboBox2->addItem(ToQString(name));
    for (const std::string& name : model_.groupNames())
        ComboBox1->addItem(ToQString(name));
    filling_ = false;
    fillGrid();
    fillActive();
    fillSource();

    // The active-map row lines up under the map columns.
    auto alignActive = [this] {
        tsGrid3->setColumnWidth(0,
                                tsGrid1->columnWidth(0) + tsGrid1->columnWidth(1) + tsGrid1->columnWidth(2));
        for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m)
            tsGrid3->setColumnWidth(1 + m, tsGrid1->columnWidth(kFirstMapColumn + m));
    };
    tsGrid1->setColumnWidth(0, 40);
    tsGrid1->setColumnWidth(1, 100);
    tsGrid1->setColumnWidth(2, 100);
    for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m)
        tsGrid1->setColumnWidth(kFirstMapColumn + m, 56);
    alignActive();
    connect(tsGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, alignActive);
    connect(tsGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, tsGrid3->horizontalScrollBar(),
            &QScrollBar::setValue);

    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_) return;
        model_.setPage(i);
        fillGrid();
        fillActive();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (filling_) return;
        model_.setGroup(i);
        fillSource();
        fillGrid();
    });
    connect(tsGrid1, &QTableWidget::cellChanged, this, &KeyIdMapDialog::cellChanged);
    connect(tsGrid3, &QTableWidget::cellChanged, this, &KeyIdMapDialog::activeChanged);
    connect(tsGrid1, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int oldColumn) {
        if (column != oldColumn && CheckBox2->isChecked()) fillSource();
        updateActions();
    });
    connect(tsGrid2, &QTableWidget::currentCellChanged, this, &KeyIdMapDialog::updateActions);
    connect(CheckBox2, &QCheckBox::toggled, this, &KeyIdMapDialog::fillSource);
    connect(Action1, &QPushButton::clicked, this, &KeyIdMapDialog::printCurrentCell);
    connect(btnOk, &QPushButton::clicked, this, &KeyIdMapDialog::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 520); // all eight maps in view
    updateActions();
}

void KeyIdMapDialog::fillGrid() {
    filling_ = true;
    const auto& rows = model_.rows();
    tsGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        tsGrid1->setItem(r, 0, readOnly(QString::number(row.number)));
        tsGrid1->setItem(r, 1, readOnly(ToQString(row.name)));
        tsGrid1->setItem(r, 2, readOnly(ToQString(row.defaultKeyId)));
        for (int m = 0; m < KeyIdMapEditorModel::kMaps; ++m) {
            auto* item = new QTableWidgetItem(ToQString(row.maps[static_cast<std::size_t>(m)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tsGrid1->setItem(r, kFirstMapColumn + m, item);
        }
        tsGrid1->setItem(r, kFirstMapColumn + KeyIdMapEditorModel::kMaps,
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
        tsGrid3->setItem(0, 1 + m, item);
    }
    filling_ = false;
}

std::optional<int> KeyIdMapDialog::currentMap() const {
    const int column = tsGrid1->currentColumn();
    if (column < kFirstMapColumn || column >= kFirstMapColumn + KeyIdMapEditorModel::kMaps)
        return std::nullopt;
    return column - kFirstMapColumn;
}

void KeyIdMapDialog::fillSource() {
    const auto list = model_.sourceList(CheckBox2->isChecked(), currentMap());
    tsGrid2->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        tsGrid2->setItem(r, 0, new QTableWidgetItem(ToQString(list[static_cast<std::size_t>(r)].text)));
        tsGrid2->setItem(r, 1,
                         new QTableWidgetItem(QString::number(list[static_cast<std::size_t>(r)].keyId)));
    }
    updateActions();
}

void KeyIdMapDialog::cellChanged(int row, int column) {
    if (filling_) return;
    const int map = column - kFirstMapColumn;
    if (row < 0 || map < 0 || map >= KeyIdMapEditorModel::kMaps) return;
    const auto result =
        model_.setCell(static_cast<std::size_t>(row), map, tsGrid1->item(row, column)->text().toStdString());
    if (result == KeyIdMapEditorModel::CellResult::NotANumber) {
        filling_ = true;
        tsGrid1->item(row, column)->setText(QString());
        filling_ = false;
        showMessage(ToQString(core::GetLangMessage(core_, core::msg::kKeyIdNotNumber)));
    }
}

void KeyIdMapDialog::activeChanged(int row, int column) {
    if (filling_ || row != 0 || column < 1) return;
    model_.setActiveMap(column - 1, tsGrid3->item(0, column)->checkState() == Qt::Checked);
    fillActive();
}

void KeyIdMapDialog::printCurrentCell() {
    const auto map = currentMap();
    const int row = tsGrid1->currentRow();
    const int source = tsGrid2->currentRow();
    if (!map || row < 0 || source < 0) return;
    const int keyId = tsGrid2->item(source, 1)->text().toInt();
    model_.assign(static_cast<std::size_t>(row), *map, keyId);
    filling_ = true;
    tsGrid1->item(row, kFirstMapColumn + *map)->setText(QString::number(keyId));
    filling_ = false;
    if (CheckBox2->isChecked()) fillSource();
}

void KeyIdMapDialog::updateActions() {
    Action1->setEnabled(tsGrid1->currentRow() >= 0 && currentMap().has_value() && tsGrid2->currentRow() >= 0);
}

void KeyIdMapDialog::okClick() {
    model_.applyTo(info_);
    accept();
}

bool EditKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   QWidget* parent) {
    auto tell = [parent](const QString& text) {
        QMessageBox::information(parent, QStringLiteral("Key ID Management"), text);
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

void LoadKeyIdMaps(const core::CoreState& core, core::Project& info, QWidget* parent) {
    const core::KeyIdMapResult loaded = core::KeyIdMapStore(core.AppPath).load(info);
    if (loaded == core::KeyIdMapResult::Damaged || loaded == core::KeyIdMapResult::Unreadable)
        QMessageBox::warning(parent, QStringLiteral("Key ID Management"),
                             ToQString(core::GetLangMessage(core, core::msg::kKeyIdMapDamaged)));
}

} // namespace ir::library::forms
