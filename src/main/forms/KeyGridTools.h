#pragma once
// A key grid's panels above its rows, built with the object names the language files know: the
// title and editing toolbar with the work-mode label, and the code-number entry (or the
// fixed-set combo) with the brand and model. The grid connects the actions and fills the panels.

#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;

namespace ir::main::forms {

struct KeyGridTools {
    // The title row.
    QWidget* toolPanel = nullptr;
    QLabel* title = nullptr;
    QToolBar* toolBar = nullptr;
    QLabel* modeLabel = nullptr;
    QAction* codeLibrary = nullptr;
    QAction* addToMyDatabase = nullptr;
    QAction* importFile = nullptr;
    QAction* exportFile = nullptr;
    QAction* moveUp = nullptr;
    QAction* moveDown = nullptr;
    QAction* deleteRow = nullptr;
    QAction* rearrange = nullptr;
    QAction* learn = nullptr;
    QAction* farLearn = nullptr;
    QAction* readMemory = nullptr;
    QAction* writeMemory = nullptr;
    QAction* upload = nullptr;
    QAction* hideTools = nullptr;
    QAction* showTools = nullptr;
    std::vector<QAction*> spacers;
    // The code row.
    QWidget* codePanel = nullptr;
    QLabel* codeNumberCaption = nullptr;
    QLineEdit* codeNumberEdit = nullptr;
    QComboBox* fixedSetCombo = nullptr;
    QLabel* brandCaption = nullptr;
    QLabel* brandLabel = nullptr;
    QLabel* modelCaption = nullptr;
    QLabel* modelLabel = nullptr;
};

// Both rows over grid (their parent); the actions belong to grid.
KeyGridTools buildKeyGridTools(QWidget& grid);

} // namespace ir::main::forms
