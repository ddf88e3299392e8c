#pragma once
// "Key ID Management": the KeyID maps of each page of the loaded model. The caller saves the
// maps (KeyIdMapStore) after OK; Cancel leaves the project as it was.

#include "core/CoreState.h"
#include "core/KeyNameStore.h"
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

    QComboBox* ComboBox2;  // "Target Device": the page
    QComboBox* ComboBox1;  // "Source Device": the key-name group
    QTableWidget* tsGrid1; // keys and their eight maps
    QTableWidget* tsGrid3; // the page's active map
    QTableWidget* tsGrid2; // source KeyIDs
    QCheckBox* CheckBox2;  // "Only show left keys"
    QPushButton* Action1;  // "Print current cell"
    QPushButton* btnOk;
    QPushButton* btnCancel;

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
    void okClick();

    const core::CoreState& core_;
    core::Project& info_;
    KeyIdMapEditorModel model_;
    bool filling_ = false;
};

// "Key ID Management" for the loaded model: refused with a message for a model whose keys do not
// fit a record; after OK the maps are saved to keyid.map (a failed save is told). True when saved.
bool EditKeyIdMaps(const core::CoreState& core, core::Project& info, const core::KeyNameGroupList& groups,
                   QWidget* parent = nullptr);

// Loads the model's maps as a model load does; a damaged keyid.map is told about and left as it is.
void LoadKeyIdMaps(const core::CoreState& core, core::Project& info, QWidget* parent = nullptr);

} // namespace ir::library::forms
