/*
 * Builds the widget set the macro dialogs share. make creates the slot tabs, key list, four step
 * buttons and the grid on the dialog, layOut arranges them in one horizontal row with a heading
 * the caller chooses over the grid, and setCell writes one grid cell. A dialog calls make first,
 * then layOut on the returned struct, and setCell each time it redraws rows. The struct only holds
 * pointers; each widget has the dialog as its Qt parent.
 */
#include "main/forms/MacroStepWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ir::main::forms {

namespace {

// Each button is parented to the dialog and gets the objectName and tooltip given, so the form
// translator can find it by name.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

MacroStepWidgets MacroStepWidgets::make(QWidget* dialog, int steps, const QStringList& headers,
                                        const std::vector<int>& widths, const QString& takeHint,
                                        const QString& clearHint) {
    MacroStepWidgets w;
    w.slotTabs = new QTabBar(dialog);
    w.slotTabs->setObjectName(QStringLiteral("TabControl1"));
    w.slotTabs->setExpanding(false);
    w.slotTabs->setUsesScrollButtons(true);
    w.sourceKeys = new QListWidget(dialog);
    w.sourceKeys->setObjectName(QStringLiteral("ListBox2"));
    w.takeButton = button(dialog, "SpeedButton1", QStringLiteral(">>"), takeHint);
    w.upButton = button(dialog, "SpeedButton3", QStringLiteral("Up"), QStringLiteral("Move the step up"));
    w.downButton =
        button(dialog, "SpeedButton4", QStringLiteral("Down"), QStringLiteral("Move the step down"));
    w.clearButton = button(dialog, "SpeedButton5", QStringLiteral("Clear"), clearHint);
    // One row per step and one column per header; `steps` fixes the row count for the dialog's
    // whole life.
    w.stepGrid = new QTableWidget(steps, static_cast<int>(headers.size()), dialog);
    w.stepGrid->setObjectName(QStringLiteral("tsGrid1"));
    w.stepGrid->setHorizontalHeaderLabels(headers);
    w.stepGrid->verticalHeader()->setVisible(false);
    w.stepGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A positive width fixes that column in pixels, and zero or less makes it stretch over the
    // width left over. With the steps dialog's {40, 0, 80}, No. is 40 px, Timer is 80 px and the
    // key column takes the rest.
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] > 0)
            w.stepGrid->setColumnWidth(static_cast<int>(c), widths[c]);
        else
            w.stepGrid->horizontalHeader()->setSectionResizeMode(static_cast<int>(c), QHeaderView::Stretch);
    }
    return w;
}

// Three columns side by side: the slot tabs over the key list, the buttons with a stretch above
// and below so they sit centred, and `heading` over the grid.
QHBoxLayout* MacroStepWidgets::layOut(QWidget* heading, int listStretch, int stepsStretch) const {
    auto* source = new QVBoxLayout;
    source->setSpacing(0);
    source->addWidget(slotTabs);
    source->addWidget(sourceKeys, 1);
    auto* tools = new QVBoxLayout;
    tools->addStretch();
    for (QPushButton* b : {takeButton, upButton, downButton, clearButton})
        tools->addWidget(b);
    tools->addStretch();
    auto* steps = new QVBoxLayout;
    // Tabs sit flush on what they switch, as the slot tabs do on their list.
    if (qobject_cast<QTabBar*>(heading) != nullptr) steps->setSpacing(0);
    steps->addWidget(heading);
    steps->addWidget(stepGrid, 1);
    auto* lists = new QHBoxLayout;
    // The stretches split the spare width; the steps dialog's 2 and 3 give the list two fifths and
    // the grid three fifths. The button column has no stretch, so it stays as wide as its buttons.
    lists->addLayout(source, listStretch);
    lists->addLayout(tools);
    lists->addLayout(steps, stepsStretch);
    return lists;
}

// A new item replaces whatever the cell held, and the table takes ownership of it. Callers that
// listen to itemChanged guard their handler while they fill (see MacroStepsDialog's filling_).
void MacroStepWidgets::setCell(int row, int column, const QString& text, bool editable) const {
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is removed, so a read-only cell can still be selected and made
    // current.
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (column == 0) item->setTextAlignment(Qt::AlignCenter);
    stepGrid->setItem(row, column, item);
}

} // namespace ir::main::forms
