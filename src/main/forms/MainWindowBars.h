#pragma once
// The main window's menu bar, toolbar and status bar, built with the object names the language
// files know. The window connects the actions and fills the panels.

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;

namespace ir::main::forms {

struct MainWindowBars {
    // File
    QMenu* history = nullptr;
    QAction* actSaveproject = nullptr;
    QAction* actOpenproject = nullptr;
    QAction* exit = nullptr;
    // Configuration
    QAction* chooseModel = nullptr;
    QAction* settings = nullptr;
    QMenu* language = nullptr;
    QAction* keyNames = nullptr;
    QAction* keyIds = nullptr;
    QAction* macroButtons = nullptr;
    // Tool
    QAction* readNvsInfo = nullptr;
    QAction* batchProgram = nullptr;
    QAction* printEditor = nullptr;
    QAction* update = nullptr;
    // Help
    QAction* help = nullptr;
    QAction* about = nullptr;
    // The toolbar
    QToolBar* toolBar = nullptr;
    QAction* actRead = nullptr;
    QAction* actWrite = nullptr;
    QAction* actPrint = nullptr;
    // The status bar's panels: the last result, the model, the slot, the link.
    QLabel* statusHint = nullptr;
    QLabel* statusModel = nullptr;
    QLabel* statusSlot = nullptr;
    QLabel* statusLink = nullptr;
};

// The menus and the toolbar; the status bar's panels follow once the pages stand.
MainWindowBars buildMainWindowBars(QMainWindow& window);
void buildStatusPanels(QMainWindow& window, MainWindowBars& bars);

} // namespace ir::main::forms
