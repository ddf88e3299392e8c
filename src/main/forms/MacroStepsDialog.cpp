/*
 * Edits the steps of one macro key through a MacroStepsModel built from the project and the key.
 * The constructor builds and translates the widgets, fills the tabs, key list and grid from the
 * model, and only then connects the signals. Each action asks the model to change its copy and
 * redraws the grid with refreshSteps at the step the model returns, which also resets the buttons
 * through updateActions. Grid rows count from 0 and the model's steps from 1, so each call adds or
 * subtracts one. The project is written only in tryAccept, once okRefusal has nothing to say.
 */
#include "main/forms/MacroStepsDialog.h"

#include "core/LanguageTexts.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "main/forms/OkCancelRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

using core::forms::toQString;

MacroStepsDialog::MacroStepsDialog(core::Project& project, const core::CoreState& core, std::int32_t macroKey,
                                   QWidget* parent)
    : QDialog(parent), project_(project), core_(core),
      model_(std::make_unique<MacroStepsModel>(project, macroKey)) {
    setObjectName(QStringLiteral("frmReKeySet"));
    setWindowTitle(QStringLiteral("Mac Key Setting"));
    enabledBox_ = new QCheckBox(QStringLiteral("Enable mac function"), this);
    enabledBox_->setObjectName(QStringLiteral("CheckBox1"));
    steps_ = MacroStepWidgets::make(
        this, kMacroStepsMax,
        {QStringLiteral("No."), QStringLiteral("Mac Key List"), QStringLiteral("Timer(ms)")}, {40, 0, 80},
        QStringLiteral("Put the key into the step"), QStringLiteral("Clear all steps"));
    keyListCaption_ = new QLabel(QStringLiteral("Mac Key List Info."), this);
    keyListCaption_->setObjectName(QStringLiteral("Label2"));
    // Any key typed on a cell starts an edit, but only the delay column is editable (refreshSteps
    // passes editable only for column 2).
    steps_.stepGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    const OkCancelRow okCancel = OkCancelRow::make(this, "Button3", "Button4");
    okButton_ = okCancel.ok;
    cancelButton_ = okCancel.cancel;

    auto* column = new QVBoxLayout(this);
    column->addWidget(enabledBox_);
    column->addLayout(steps_.layOut(keyListCaption_, 2, 3), 1);
    column->addLayout(okCancel.layout);
    resize(640, 360);

    // Translation runs once every named widget exists; the texts that come from the model are
    // added after it.
    core::forms::translateForm(this, core_);

    // The tabs are added before currentChanged is connected, so selecting the first tab as it is
    // added does not reach chooseSourceSlot.
    for (const std::string& name : model_->slotNames())
        steps_.slotTabs->addTab(toQString(name));
    enabledBox_->setChecked(model_->enabled());
    fillSourceKeys();
    // The grid opens on step 1.
    refreshSteps(1);
    enableControls();

    connect(enabledBox_, &QCheckBox::toggled, this, [this](bool on) {
        model_->setEnabled(on);
        enableControls();
    });
    connect(steps_.slotTabs, &QTabBar::currentChanged, this, [this](int tab) {
        model_->chooseSourceSlot(tab);
        fillSourceKeys();
    });
    connect(steps_.takeButton, &QPushButton::clicked, this, &MacroStepsDialog::takeCurrent);
    connect(steps_.sourceKeys, &QListWidget::itemDoubleClicked, this, &MacroStepsDialog::takeCurrent);
    connect(steps_.upButton, &QPushButton::clicked, this, &MacroStepsDialog::moveUp);
    connect(steps_.downButton, &QPushButton::clicked, this, &MacroStepsDialog::moveDown);
    connect(steps_.clearButton, &QPushButton::clicked, this, &MacroStepsDialog::clearAll);
    connect(steps_.sourceKeys, &QListWidget::currentRowChanged, this, &MacroStepsDialog::updateActions);
    connect(steps_.stepGrid, &QTableWidget::currentCellChanged, this, &MacroStepsDialog::updateActions);
    connect(steps_.stepGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // filling_ drops the changes refreshSteps makes itself; only the delay column holds typed
        // input.
        if (filling_ || item->column() != 2) return;
        // The grid row becomes the model's step number: row 0 is step 1.
        const int r = item->row() + 1;
        // When the text is refused, the message is shown and the redraw below still runs, which
        // puts the model's value back into the cell and keeps the step current.
        if (!model_->setDelayText(r, item->text().toStdString()))
            showMessage("'" + item->text().toStdString() + "' is not a valid integer value",
                        windowTitle().toStdString());
        refreshSteps(r);
    });
    // Only OK is connected here, and it closes the dialog only by way of tryAccept.
    connect(okButton_, &QPushButton::clicked, this, &MacroStepsDialog::tryAccept);
}

// With the macro switched off, the tabs, list, grid and Clear are disabled. The take and move
// buttons get their state from the model through updateActions.
void MacroStepsDialog::enableControls() {
    const bool on = model_->enabled();
    for (QWidget* w : std::initializer_list<QWidget*>{steps_.slotTabs, steps_.sourceKeys, steps_.stepGrid,
                                                      steps_.clearButton})
        w->setEnabled(on);
    updateActions();
}

// Clearing the list drops its current row, so the take button is checked again against the new
// keys.
void MacroStepsDialog::fillSourceKeys() {
    steps_.sourceKeys->clear();
    for (const SourceKeyItem& item : model_->sourceItems())
        steps_.sourceKeys->addItem(toQString(item.text));
    updateActions();
}

// Rewrites every step row from the model, then makes column 1 of `currentRow` current;
// refreshSteps(3) selects grid row 2. filling_ covers the whole rewrite so the delay handler
// ignores it.
void MacroStepsDialog::refreshSteps(int currentRow) {
    filling_ = true;
    for (int r = 1; r <= kMacroStepsMax; ++r) {
        const MacroStepRow row = model_->row(r);
        const QString texts[] = {toQString(row.number), toQString(row.text), toQString(row.delay)};
        for (int c = 0; c < 3; ++c)
            steps_.setCell(r - 1, c, texts[c], c == 2);
    }
    steps_.stepGrid->setCurrentCell(currentRow - 1, 1);
    filling_ = false;
    updateActions();
}

void MacroStepsDialog::updateActions() {
    // With no current cell, currentRow is -1 and the model is asked about step 0.
    const int r = steps_.stepGrid->currentRow() + 1;
    steps_.takeButton->setEnabled(model_->canTake(steps_.sourceKeys->currentRow(), r));
    steps_.upButton->setEnabled(model_->canMoveUp(r));
    steps_.downButton->setEnabled(model_->canMoveDown(r));
}

void MacroStepsDialog::takeCurrent() {
    const int r = steps_.stepGrid->currentRow() + 1;
    // Checked again here because a double-click on the key list arrives even when the take button
    // is disabled.
    if (!model_->canTake(steps_.sourceKeys->currentRow(), r)) return;
    // take returns the step to show next, and the grid is redrawn on it.
    refreshSteps(model_->take(steps_.sourceKeys->currentRow(), r));
}

void MacroStepsDialog::moveUp() {
    refreshSteps(model_->moveUp(steps_.stepGrid->currentRow() + 1));
}

void MacroStepsDialog::moveDown() {
    refreshSteps(model_->moveDown(steps_.stepGrid->currentRow() + 1));
}

void MacroStepsDialog::clearAll() {
    // Public callers can reach this while the macro is off, even though the Clear button is
    // disabled then.
    if (!model_->enabled()) return;
    model_->clearAll();
    // With no current cell (-1 + 1 = 0), the grid goes back to step 1.
    refreshSteps(std::max(1, steps_.stepGrid->currentRow() + 1));
}

void MacroStepsDialog::tryAccept() {
    // okRefusal gives a language text id; the message is shown and the dialog stays open.
    if (const auto refusal = model_->okRefusal()) {
        showMessage(core::GetLangMessage(core_, *refusal), "Info");
        return;
    }
    // The project is written before accept, so it already holds the steps when the dialog's run
    // returns.
    model_->commit(project_);
    accept();
}

// With prompts set, the message goes through them; otherwise an information box of the dialog's
// own opens over it.
void MacroStepsDialog::showMessage(const std::string& text, const std::string& caption) {
    if (prompts_ != nullptr)
        prompts_->tell(text, caption, core::forms::MessageKind::Information);
    else
        ir::core::forms::informationBox(this, toQString(caption), toQString(text));
}

} // namespace ir::main::forms
