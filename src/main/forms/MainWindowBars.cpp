/*
 * Builds the main window's menu bar, toolbar and status bar, and records every created menu,
 * action and label in a MainWindowBars value under the object name the language files look up.
 * buildMainWindowBars fills the menus and toolbar fields and leaves the status panels null.
 * buildStatusPanels fills those four label fields in the same value, so it must be given the value
 * buildMainWindowBars returned. Actions are parented to the window and start disabled unless their
 * builder line passes enabled.
 */
#include "main/forms/MainWindowBars.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace ir::main::forms {

namespace {

// Owned by owner, so Qt deletes the action with it. Captions are the English texts. Disabled is
// the default, which leaves Save/Open project, the key name, KeyID and macro button entries and
// the three toolbar actions off at first.
QAction* action(QObject* owner, const char* name, const char* caption, bool enabled = false) {
    auto* a = new QAction(QLatin1String(caption), owner);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(enabled);
    return a;
}

// The menu bar creates and owns the returned menu; only its object name is set here.
QMenu* menu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QLatin1String(caption));
    m->setObjectName(QLatin1String(name));
    return m;
}

void buildMenus(QMainWindow& window, MainWindowBars& bars) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = menu(bar, "mnuFile", "File");
    // The History submenu is added before the project actions, so it sits at the top of File once
    // it shows.
    bars.history = file->addMenu(QStringLiteral("History"));
    bars.history->setObjectName(QStringLiteral("mnuHistory"));
    bars.history->menuAction()->setVisible(false); // until the history fills it
    bars.actSaveproject = action(&window, "actSaveproject", "Save project file...");
    bars.actSaveproject->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    bars.actOpenproject = action(&window, "actOpenproject", "Open project file...");
    bars.actOpenproject->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    file->addAction(bars.actSaveproject);
    file->addAction(bars.actOpenproject);
    file->addSeparator();
    // Exit is enabled from the start, unlike the project actions above it.
    bars.exit = action(&window, "mnuExit", "Exit", true);
    file->addAction(bars.exit);

    QMenu* config = menu(bar, "mnuConfig", "Configuration");
    bars.chooseModel = action(&window, "menuSetDesModel", "Remote Control Model Set", true);
    config->addAction(bars.chooseModel);
    bars.settings = action(&window, "mnuConfiguration", "Configuration", true);
    config->addAction(bars.settings);
    bars.language = config->addMenu(QStringLiteral("Language"));
    bars.language->setObjectName(QStringLiteral("mnuLanguage"));
    bars.keyNames = action(&window, "mnuKeyNames", "Similar key names management");
    config->addAction(bars.keyNames);
    bars.keyIds = action(&window, "mnuKeyIdManage", "KeyID management");
    config->addAction(bars.keyIds);
    bars.macroButtons = action(&window, "mnuMacButtons", "Mac. Buttons Setting");
    config->addAction(bars.macroButtons);

    QMenu* tool = menu(bar, "mnuTool", "Tool");
    bars.readNvsInfo = action(&window, "readNVSInfo", "Read Remote Contrl Infomation", true);
    tool->addAction(bars.readNvsInfo);
    bars.batchProgram = action(&window, "mnuBatchProgram", "Batch Program", true);
    tool->addAction(bars.batchProgram);
    bars.printEditor = action(&window, "mnuPrintEditor", "Print Template Editor", true);
    tool->addAction(bars.printEditor);
    bars.update = action(&window, "mnuUpdate", "Update", true);
    tool->addAction(bars.update);

    QMenu* help = menu(bar, "mnuHelp", "Help");
    bars.help = action(&window, "mnuHelpContents", "Help", true);
    help->addAction(bars.help);
    bars.about = action(&window, "mnuAbout", "About", true);
    help->addAction(bars.about);
}

void buildToolbar(QMainWindow& window, MainWindowBars& bars) {
    // The toolbar is owned by the window, shows 32x32 icons with their text underneath, and cannot
    // be dragged elsewhere.
    bars.toolBar = new QToolBar(&window);
    bars.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    bars.toolBar->setIconSize(QSize(32, 32));
    bars.toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bars.toolBar->setMovable(false);
    // Read, Program and Print start disabled. Their icons are the window style's standard icons,
    // so no image files are needed.
    bars.actRead = action(&window, "actRead", "Read");
    bars.actRead->setToolTip(QStringLiteral("Read Infomation"));
    bars.actRead->setIcon(window.style()->standardIcon(QStyle::SP_ArrowDown));
    bars.actWrite = action(&window, "actWrite", "Program");
    // F9 runs Program; Ctrl+P and Ctrl+J are taken by Save and Open project.
    bars.actWrite->setShortcut(QKeySequence(Qt::Key_F9));
    bars.actWrite->setIcon(window.style()->standardIcon(QStyle::SP_ArrowUp));
    bars.actPrint = action(&window, "actPrint", "Print");
    bars.actPrint->setIcon(window.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    bars.toolBar->addAction(bars.actRead);
    bars.toolBar->addAction(bars.actWrite);
    bars.toolBar->addSeparator();
    bars.toolBar->addAction(bars.actPrint);
    window.addToolBar(Qt::TopToolBarArea, bars.toolBar);
}

// Only creates and names the label under the bar; the caller decides whether it goes in as a
// stretching or a permanent widget.
QLabel* panel(QStatusBar* bar, const char* name) {
    auto* label = new QLabel(bar);
    label->setObjectName(QLatin1String(name));
    return label;
}

void buildStatusBar(QMainWindow& window, MainWindowBars& bars) {
    QStatusBar* bar = window.statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bars.statusHint = panel(bar, "StatusBar1Panel0");
    bars.statusModel = panel(bar, "StatusBar1Panel1");
    bars.statusSlot = panel(bar, "StatusBar1Panel2");
    // The link panel stays out of the loop below, so it keeps the default text format and no extra
    // margins.
    bars.statusLink = panel(bar, "StatusBar1Panel3");
    // Texts here come from the model file and the device: shown as they are. A long result line
    // is cut at its own panel, never drawn over the model name.
    for (QLabel* p : {bars.statusHint, bars.statusModel, bars.statusSlot}) {
        p->setTextFormat(Qt::PlainText);
        p->setContentsMargins(4, 0, 4, 0);
    }
    // The hint takes the stretchable left side, with stretch 1 in addWidget. Model and slot are
    // permanent widgets at the right with at least 120 pixels each, and the link panel has a fixed
    // 50.
    bars.statusHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bars.statusHint->setMinimumWidth(0);
    bars.statusModel->setMinimumWidth(120);
    bars.statusSlot->setMinimumWidth(120);
    bars.statusLink->setFixedWidth(50);
    bar->addWidget(bars.statusHint, 1);
    bar->addPermanentWidget(bars.statusModel);
    bar->addPermanentWidget(bars.statusSlot);
    bar->addPermanentWidget(bars.statusLink);
}

} // namespace

// Returned by value; the pointers inside point at objects the window owns, so copies share them.
MainWindowBars buildMainWindowBars(QMainWindow& window) {
    MainWindowBars bars;
    buildMenus(window, bars);
    buildToolbar(window, bars);
    return bars;
}

// Kept apart from buildMainWindowBars so the caller can add the status labels at a later point. It
// writes only the four status fields of bars.
void buildStatusPanels(QMainWindow& window, MainWindowBars& bars) {
    buildStatusBar(window, bars);
}

} // namespace ir::main::forms
