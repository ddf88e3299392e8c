#include "main/forms/MacroStepsDialog.h"

#include "core/LanguageTexts.h"
#include "core/forms/FormTranslator.h"
#include "main/models/RunContext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

MacroStepsDialog::MacroStepsDialog(std::int32_t macroKey, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<MacroStepsModel>(RunContext::project(), macroKey)) {
    setObjectName(QStringLiteral("frmReKeySet"));
    setWindowTitle(QStringLiteral("Mac Key Setting"));
    CheckBox1 = new QCheckBox(QStringLiteral("Enable mac function"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setExpanding(false);
    TabControl1->setUsesScrollButtons(true);
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    SpeedButton1 =
        button(this, "SpeedButton1", QStringLiteral(">>"), QStringLiteral("Put the key into the step"));
    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral("Up"), QStringLiteral("Move the step up"));
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("Down"), QStringLiteral("Move the step down"));
    SpeedButton5 = button(this, "SpeedButton5", QStringLiteral("Clear"), QStringLiteral("Clear all steps"));
    Label2 = new QLabel(QStringLiteral("Mac Key List Info."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    tsGrid1 = new QTableWidget(kMacroStepsMax, 3, this);
    tsGrid1->setObjectName(QStringLiteral("tsGrid1"));
    tsGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("Mac Key List"), QStringLiteral("Timer(ms)")});
    tsGrid1->verticalHeader()->setVisible(false);
    tsGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    tsGrid1->setColumnWidth(0, 40);
    tsGrid1->setColumnWidth(2, 80);
    tsGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tsGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    Button3 = new QPushButton(QStringLiteral("Ok"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setDefault(true);
    Button4 = new QPushButton(QStringLiteral("Cancel"), this);
    Button4->setObjectName(QStringLiteral("Button4"));

    auto* tools = new QVBoxLayout;
    tools->addStretch();
    for (QPushButton* b : {SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5})
        tools->addWidget(b);
    tools->addStretch();
    auto* source = new QVBoxLayout;
    source->setSpacing(0);
    source->addWidget(TabControl1);
    source->addWidget(ListBox2, 1);
    auto* steps = new QVBoxLayout;
    steps->addWidget(Label2);
    steps->addWidget(tsGrid1, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(source, 2);
    lists->addLayout(tools);
    lists->addLayout(steps, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto* column = new QVBoxLayout(this);
    column->addWidget(CheckBox1);
    column->addLayout(lists, 1);
    column->addLayout(buttons);
    resize(640, 360);

    core::forms::TranslateForm(this, RunContext::core());

    for (const std::string& name : model_->slotNames())
        TabControl1->addTab(qs(name));
    CheckBox1->setChecked(model_->enabled());
    fillSourceKeys();
    refreshSteps(1);
    enableControls();

    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        model_->setEnabled(on);
        enableControls();
    });
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int tab) {
        model_->chooseSourceSlot(tab);
        fillSourceKeys();
    });
    connect(SpeedButton1, &QPushButton::clicked, this, &MacroStepsDialog::takeCurrent);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, &MacroStepsDialog::takeCurrent);
    connect(SpeedButton3, &QPushButton::clicked, this, &MacroStepsDialog::moveUp);
    connect(SpeedButton4, &QPushButton::clicked, this, &MacroStepsDialog::moveDown);
    connect(SpeedButton5, &QPushButton::clicked, this, &MacroStepsDialog::clearAll);
    connect(ListBox2, &QListWidget::currentRowChanged, this, &MacroStepsDialog::updateActions);
    connect(tsGrid1, &QTableWidget::currentCellChanged, this, &MacroStepsDialog::updateActions);
    connect(tsGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != 2) return;
        const int r = item->row() + 1;
        if (!model_->setDelayText(r, item->text().toStdString()))
            showMessage("'" + item->text().toStdString() + "' is not a valid integer value",
                        windowTitle().toStdString());
        refreshSteps(r);
    });
    connect(Button3, &QPushButton::clicked, this, &MacroStepsDialog::tryAccept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void MacroStepsDialog::enableControls() {
    const bool on = model_->enabled();
    for (QWidget* w : std::initializer_list<QWidget*>{TabControl1, ListBox2, tsGrid1, SpeedButton5})
        w->setEnabled(on);
    updateActions();
}

void MacroStepsDialog::fillSourceKeys() {
    ListBox2->clear();
    for (const SourceKeyItem& item : model_->sourceItems())
        ListBox2->addItem(qs(item.text));
    updateActions();
}

void MacroStepsDialog::refreshSteps(int currentRow) {
    filling_ = true;
    for (int r = 1; r <= kMacroStepsMax; ++r) {
        const MacroStepRow row = model_->row(r);
        const QString texts[] = {qs(row.number), qs(row.text), qs(row.delay)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c < 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == 0) item->setTextAlignment(Qt::AlignCenter);
            tsGrid1->setItem(r - 1, c, item);
        }
    }
    tsGrid1->setCurrentCell(currentRow - 1, 1);
    filling_ = false;
    updateActions();
}

void MacroStepsDialog::updateActions() {
    const int r = tsGrid1->currentRow() + 1;
    SpeedButton1->setEnabled(model_->canTake(ListBox2->currentRow(), r));
    SpeedButton3->setEnabled(model_->canMoveUp(r));
    SpeedButton4->setEnabled(model_->canMoveDown(r));
}

void MacroStepsDialog::takeCurrent() {
    const int r = tsGrid1->currentRow() + 1;
    if (!model_->canTake(ListBox2->currentRow(), r)) return;
    refreshSteps(model_->take(ListBox2->currentRow(), r));
}

void MacroStepsDialog::moveUp() {
    refreshSteps(model_->moveUp(tsGrid1->currentRow() + 1));
}

void MacroStepsDialog::moveDown() {
    refreshSteps(model_->moveDown(tsGrid1->currentRow() + 1));
}

void MacroStepsDialog::clearAll() {
    if (!model_->enabled()) return;
    model_->clearAll();
    refreshSteps(std::max(1, tsGrid1->currentRow() + 1));
}

void MacroStepsDialog::tryAccept() {
    if (!model_->anyProtocol()) {
        showMessage(core::GetLangMessage(RunContext::core(), MacroStepsModel::kNoStepText), "Info");
        return;
    }
    model_->commit(RunContext::project());
    accept();
}

void MacroStepsDialog::showMessage(const std::string& text, const std::string& caption) {
    if (messageSink_)
        messageSink_(text, caption);
    else
        QMessageBox::information(this, qs(caption), qs(text));
}

} // namespace ir::main::forms
