#pragma once
// The key selector (frmKeysSelector): picks one key of a code's key list, or in copy mode a key
// of one of the project's slots. Shows KeySelectorModel; the caller reads the choice after OK.

#include "core/CoreState.h"
#include "main/models/KeySelectorModel.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ir::main::forms {

class KeySelectorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit KeySelectorDialog(const core::CoreState& core, QWidget* parent = nullptr);

    void setKeys(core::CodeKeys keys, const std::string& label);
    void setCopyMode(const core::Project& project);

    // After OK: the index in the key list (key-list mode) or the key index in the slot.
    std::optional<std::int32_t> chosenIndex() const;
    // Copy mode: the chosen slot.
    std::int32_t chosenSlot() const { return model_.chosenSlot(); }
    const KeySelectorModel& model() const { return model_; }
    QTableWidget* grid() const { return keyGrid_; }

  private:
    void fillRows();
    void tryAccept();

    KeySelectorModel model_;
    QLabel* keysCaption_ = nullptr;
    QLabel* remoteLabel_ = nullptr;
    QTableWidget* keyGrid_ = nullptr;
    QLabel* pageCaption_ = nullptr;
    QComboBox* pageCombo_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool loading_ = false;
};

} // namespace ir::main::forms
