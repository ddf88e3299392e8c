#pragma once
// The macro key dialog (frmMacKeySet): the five steps of each macro key, typed in, copied from a
// key of a project slot or of a code, moved or cleared. Works on MacroKeysModel's copy of the
// project; OK writes the macro slot back, Cancel and Escape leave it as it was.

#include "core/CoreState.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"
#include "main/controllers/MacroGridSources.h"
#include "main/forms/MacroStepWidgets.h"
#include "main/models/ChosenCode.h"
#include "main/models/MacroKeysModel.h"

#include <QDialog>
#include <memory>
#include <optional>

class QListWidget;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::forms {

class KeySelectorDialog;

class MacroKeysDialog : public QDialog {
    Q_OBJECT
  public:
    MacroKeysDialog(core::Project& project, const engine::ProtocolList& library, const core::CoreState& core,
                    QWidget* parent = nullptr);
    ~MacroKeysDialog() override;

    const MacroKeysModel& model() const { return *model_; }
    // The code chooser of the column 4 buttons: the window's, as the macro grid's.
    void setSources(controllers::MacroGridSources* sources) { sources_ = sources; }
    // The key selector runs through the window's prompts; modally of its own until set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

    // The buttons' actions on the current row.
    void copyFromList();
    void moveUp();
    void moveDown();
    void clearStep();
    void chooseFromCode(int row);
    void chooseFromSlot(int row);

    QTabBar* macroTabs() const { return macroTabs_; }
    QTabBar* slotTabs() const { return steps_.slotTabs; }
    QListWidget* sourceList() const { return steps_.sourceKeys; }
    QTableWidget* grid() const { return steps_.stepGrid; }

  private:
    void fillGrid(int currentRow);
    void showParamColumns(int row);
    void updateActions();
    void cellEdited(int row, int column);
    bool runSelector(KeySelectorDialog& dialog);

    core::Project& project_;
    const core::CoreState& core_;
    std::unique_ptr<MacroKeysModel> model_;
    controllers::MacroGridSources* sources_ = nullptr;
    core::forms::UserPrompts* prompts_ = nullptr;
    bool filling_ = false;
    QTabBar* macroTabs_ = nullptr;
    MacroStepWidgets steps_;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace ir::main::forms
