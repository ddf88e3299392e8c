#pragma once
// "Key ID Management": the KeyID maps of each page of the loaded model. The caller saves the
// maps (KeyIdMapStore) after OK; Cancel leaves the project as it was.

#include "core/CoreState.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/Project.h"
#include "library/models/KeyIdMapEditorModel.h"

#include <QDialog>
#include <functional>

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

    QComboBox* pageCombo;         // "Target Device": the page
    QComboBox* groupCombo;        // "Source Device": the key-name group
    QTableWidget* mapGrid;        // keys and their eight maps
    QTableWidget* activeMapGrid;  // the page's active map
    QTableWidget* sourceGrid;     // source KeyIDs
    QCheckBox* leftKeysOnly;      // "Only show left keys"
    QPushButton* printCellButton; // "Print current cell"
    QPushButton* okButton;
    QPushButton* cancelButton;

    KeyIdMapEditorModel& model() { return model_; }
    // A plain message box unless replaced (tests).
    std::function<void(const QString& text)> showMessage;

    // True when the model's keys fit a keyid.map record; otherwise a message is shown and the
    // dialog should not be opened.
    static bool canEdit(const core::CoreState& core, const core::Project& info,
                        const std::function<void(const QString&)>& tell);

  private:
    void fillGrid();
    void fillActive();
    void fillSource();
    void cellChanged(int row, int column);
    void activeChanged(int row, int column);
    void printCurrentCell();
    void updateActions();
    std::optional<int> currentMap() const;
    void applyAndAccept();

    const core::CoreState& core_;
    core::Project& info_;
    KeyIdMapEditorModel model_;
    bool filling_ = false;
};

// "Key ID Management" for the loaded model: refused with a message for a model whose keys do not
// fit a record; after OK the maps are saved to keyid.map (a failed save is told). True when saved.
bool editKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   QWidget* parent = nullptr);

// Loads the model's maps as a model load does; a damaged keyid.map is told about through the
// run's reporter (a box, or stderr without boxes) and left as it is.
void loadKeyIdMaps(const core::CoreState& core, core::Project& info, const core::MessageReporter& reporter);

} // namespace ir::library::forms
