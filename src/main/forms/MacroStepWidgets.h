#pragma once
// The widgets both macro dialogs build alike, under the objectNames the language file knows: the
// project's slot tabs over the chosen slot's keys, the step buttons beside them, and the step grid.

#include <QString>
#include <QStringList>
#include <vector>

class QHBoxLayout;
class QListWidget;
class QPushButton;
class QTabBar;
class QTableWidget;
class QWidget;

namespace ir::main::forms {

struct MacroStepWidgets {
    QTabBar* slotTabs = nullptr;        // the project's slots
    QListWidget* sourceKeys = nullptr;  // the chosen slot's keys
    QPushButton* takeButton = nullptr;  // ">>": the chosen key into the current step
    QPushButton* upButton = nullptr;    // Up
    QPushButton* downButton = nullptr;  // Down
    QPushButton* clearButton = nullptr; // Clear
    QTableWidget* stepGrid = nullptr;   // a row a step, the step number first

    // Made on `dialog`. `widths` are the grid's column widths; a 0 column takes the spare width.
    static MacroStepWidgets make(QWidget* dialog, int steps, const QStringList& headers,
                                 const std::vector<int>& widths, const QString& takeHint,
                                 const QString& clearHint);
    // The key list, the step buttons, and `heading` over the grid; stretched listStretch : stepsStretch.
    QHBoxLayout* layOut(QWidget* heading, int listStretch, int stepsStretch) const;
    // A cell of the grid; only an editable one takes typing, the step number stands centred.
    void setCell(int row, int column, const QString& text, bool editable) const;
};

} // namespace ir::main::forms
