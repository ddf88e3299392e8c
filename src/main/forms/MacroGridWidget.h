#pragma once
// The macro key grid (frmKeygridMac) in the main window's lower area: one tab per macro key of
// the model, one row per step. Shows MacroGridModel and forwards input to it. Test send, the code
// chooser, the device transfers and the save actions (export, my database, upload) are the key
// grids' own, done by their owners: they come in through the hooks and signals below. Learning
// goes through the grid's own learning switch, as on a key grid.

#include "core/forms/UserPrompts.h"
#include "engine/IrTypes.h"
#include "main/controllers/Learner.h"
#include "main/controllers/LearningMemoryTransfer.h"
#include "main/controllers/MacroGridSources.h"
#include "main/models/ChosenCode.h"
#include "main/models/CodeSourceAction.h"
#include "main/models/MacroGridModel.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QTabBar;
class QTableWidget;
class QToolBar;

namespace ir::app {
class AppContext;
}
namespace ir::main {
class DeviceSession;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::device {
class LearningSwitch;
class ProgrammerLink;
struct LearnedSignal;
} // namespace ir::device

namespace ir::main::forms {

class KeySelectorDialog;
class RemotePictureWidget;

class MacroGridWidget : public QWidget, public controllers::Learner {
    Q_OBJECT
  public:
    MacroGridWidget(app::AppContext& context, DeviceSession& devices, QWidget* parent = nullptr);
    ~MacroGridWidget() override;

    MacroGridModel& model() { return *model_; }

    // After each model selection: the macro keys become the tabs (tab 0 shown).
    void buildMacroTabs();
    // Writes the fixed steps and shows the current tab.
    void pageToGrid();
    // The picture chose a macro key: its tab with that row current.
    void selectTab(std::int32_t tab, std::int32_t row);
    std::int32_t currentTab() const;
    std::int32_t currentRow() const; // 1 .. 5, 0 none
    void setCurrentRow(std::int32_t row);
    // Language texts of the headers (after a language change too).
    void translateGrid();

    void setPicture(RemotePictureWidget* picture) { picture_ = picture; }
    // The test send, the code choosers and the learning check; none: the cells do nothing.
    void setSources(controllers::MacroGridSources* sources) { sources_ = sources; }
    // Messages, the import's file and the key selector go through the window's prompts; the
    // grid's own boxes and dialogs until set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }
    // Runs one device transfer (operation, addresses, image to send); true on success.
    using TransferRunner = controllers::LearningMemoryTransfer::Runner;
    void setTransferRunner(TransferRunner runner) { learningMemory_->setRunner(std::move(runner)); }
    // The editing tools shown (the lower grid's editing mode) or hidden.
    void setAdminMode(bool on);
    bool adminMode() const { return adminMode_; }
    // A learned code for the current step: stored when the step is editable; the current row then
    // moves on (not past the last).
    void storeLearned(const core::CodeKey& key);
    // A wave the programmer learned, handed to the model, which recognises and stores it.
    void onWaveLearned(const device::LearnedSignal& signal);
    // Learning off and both learn buttons up; waitForDevice: a programmer that cannot end learning
    // by itself is waited for.
    void endLearning(bool waitForDevice) override;
    bool learning() const override;

    // Toolbar and cell actions (the buttons call these).
    void moveUp();
    void moveDown();
    void deleteStep();
    void copySelection();
    void cutSelection();
    void paste();
    void chooseWholeCode();
    void importFile();
    void exportFile();
    void selectAll();
    // The learning memory of the steps: read into the slot, the slot written.
    void readLearningMemory();
    void writeLearningMemory();
    void pressTest(std::int32_t row);
    void pressLibrary(std::int32_t row);
    void pressCopy(std::int32_t row);

    QTableWidget* grid() const { return stepGrid_; }
    QTabBar* tabs() const { return macroTabs_; }
    QAction* learnAction() const { return learnAction_; }
    QAction* farLearnAction() const { return farLearnAction_; }
    // The buttons enabled as the steps and the learning buttons allow (after the learning owner
    // changed a button's state quietly).
    void updateActions();

  signals:
    // The save actions, under the key grid's action names (actvSaveBase, actvSaveRawFile,
    // actUpload); whoever provides them connects here.
    void codeSourceAction(ir::main::CodeSourceAction action);
    // The steps changed through a device transfer.
    void projectChanged();

  private:
    // The grid after a step of row r was stored (or refused); the next row becomes current.
    void showStored(std::int32_t r, bool stored);
    std::string lang(int n) const;
    void fillGrid();
    void fillRow(std::int32_t r);
    void cellEdited(int gridRow, int column);
    void refreshTicks();
    void showMessage(const std::string& text, const std::string& caption);
    bool runSelector(KeySelectorDialog& dialog);
    bool refuseWhileLearning();
    // The programmer link when the device manager runs; null otherwise.
    device::ProgrammerLink* link();
    // A learn button went down or up (far: mode 2).
    void toggleLearning(bool on, bool far);
    std::pair<int, int> selectedRows() const;

    app::AppContext& context_;
    DeviceSession& devices_;
    std::unique_ptr<MacroGridModel> model_;
    std::unique_ptr<device::LearningSwitch> learning_;
    RemotePictureWidget* picture_ = nullptr;
    controllers::MacroGridSources* sources_ = nullptr;
    core::forms::BoxPrompts ownPrompts_;
    core::forms::UserPrompts* prompts_ = &ownPrompts_;
    controllers::LearningMemoryTransfer* learningMemory_ = nullptr;
    bool filling_ = false;
    bool adminMode_ = true;
    std::vector<QAction*> spacers_;

    QWidget* contentPanel_ = nullptr;
    QWidget* toolPanel_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* learnAction_ = nullptr;
    QAction* farLearnAction_ = nullptr;
    QAction* readMemoryAction_ = nullptr;
    QAction* writeMemoryAction_ = nullptr;
    QAction* addToMyDatabaseAction_ = nullptr;
    QAction* uploadAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* hideToolsAction_ = nullptr;
    QAction* showToolsAction_ = nullptr;
    QAction* moveUpAction_ = nullptr;
    QAction* moveDownAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* wholeCodeAction_ = nullptr;
    QAction* importAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QTabBar* macroTabs_ = nullptr;
    QTableWidget* stepGrid_ = nullptr;
};

} // namespace ir::main::forms
