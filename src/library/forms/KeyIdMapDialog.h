#pragma once
// "Key ID Management": the KeyID maps of each page of the loaded model. The caller saves the
// maps (KeyIdMapStore) after OK; Cancel leaves the project as it was.

#include "core/CoreState.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/Project.h"
#include "core/forms/UserPrompts.h"
#include "library/models/KeyIdMapEditorModel.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace ir::library::forms {

class KeyIdMapDialog : public QDialog {
    Q_OBJECT
  public:
    KeyIdMapDialog(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   QWidget* parent = nullptr);

    // Fills the kept dialog for another opening as one just made: the texts of the current
    // language, the maps of info, the first page and group, nothing current.
    void refill(core::Project& info, const core::KeyNameGroupList& groups);

    KeyIdMapEditorModel& model() { return *model_; }
    // A refused KeyID is a box of the dialog's own, over it; or told to prompts when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

    // True when the model's keys fit a keyid.map record; otherwise prompts are told and the
    // dialog should not be opened.
    static bool canEdit(const core::CoreState& core, const core::Project& info,
                        core::forms::UserPrompts& prompts);

  private:
    void translate();
    void fillGrid();
    void fillActive();
    void fillSource();
    void cellChanged(int row, int column);
    void activeChanged(int row, int column);
    void printCurrentCell();
    void updateActions();
    std::optional<int> currentMap() const;
    void applyAndAccept();

    QComboBox* pageCombo_;         // "Target Device": the page
    QComboBox* groupCombo_;        // "Source Device": the key-name group
    QTableWidget* mapGrid_;        // keys and their eight maps
    QTableWidget* activeMapGrid_;  // the page's active map
    QTableWidget* sourceGrid_;     // source KeyIDs
    QCheckBox* leftKeysOnly_;      // "Only show left keys"
    QPushButton* printCellButton_; // "Print current cell"
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    const core::CoreState& core_;
    core::forms::BoxPrompts ownPrompts_;
    core::forms::UserPrompts* prompts_ = &ownPrompts_;
    core::Project* info_;
    std::optional<KeyIdMapEditorModel> model_;
    bool filling_ = false;
    std::int32_t translatedLanguage_ = -1;
};

// "Key ID Management" for the loaded model, run through the window's prompts: refused with a
// message for a model whose keys do not fit a record; after OK the maps are saved to keyid.map (a
// failed save is told). True when saved.
bool editKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   core::forms::UserPrompts& prompts, QWidget* parent = nullptr);
// The same through a dialog kept from an earlier opening and refilled; made into kept (owned by
// parent) at the first.
bool editKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   core::forms::UserPrompts& prompts, QWidget* parent, KeyIdMapDialog*& kept);

// Loads the model's maps as a model load does; a damaged keyid.map is told about through the
// run's reporter (a box, or stderr without boxes) and left as it is.
void loadKeyIdMaps(const core::CoreState& core, core::Project& info, const core::MessageReporter& reporter);

} // namespace ir::library::forms
