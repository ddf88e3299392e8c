#pragma once
// The steps of one macro key of the upper key grid (frmReKeySet): up to six keys of the project's
// slots, each with a delay. Works on MacroStepsModel's copy; OK writes the project, Cancel and
// Escape leave it as it was.

#include "core/CoreState.h"
#include "core/Project.h"
#include "main/forms/MacroStepWidgets.h"
#include "main/models/MacroStepsModel.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::forms {

class MacroStepsDialog : public QDialog {
    Q_OBJECT
  public:
    // The dialog of model key macroKey of the run's project.
    MacroStepsDialog(core::Project& project, const core::CoreState& core, std::int32_t macroKey,
                     QWidget* parent = nullptr);

    const MacroStepsModel& model() const { return *model_; }
    // Messages are boxes of the dialog's own, over it; or told to prompts when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

    // The actions of the buttons (tests press them through these too).
    void takeCurrent();
    void moveUp();
    void moveDown();
    void clearAll();
    void tryAccept();

    QCheckBox* enabledBox() const { return enabledBox_; }
    QTabBar* slotTabs() const { return steps_.slotTabs; }
    QListWidget* sourceList() const { return steps_.sourceKeys; }
    QTableWidget* grid() const { return steps_.stepGrid; }

  private:
    void enableControls();
    void fillSourceKeys();
    void refreshSteps(int currentRow);
    void updateActions();
    void showMessage(const std::string& text, const std::string& caption);

    core::Project& project_;
    const core::CoreState& core_;
    std::unique_ptr<MacroStepsModel> model_;
    core::forms::UserPrompts* prompts_ = nullptr;
    bool filling_ = false;
    QCheckBox* enabledBox_ = nullptr;
    MacroStepWidgets steps_;
    QLabel* keyListCaption_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace ir::main::forms
