#pragma once
// Assigning a code set's keys to the learnable keys of a learning slot (frmSelectSource). The
// caller fills model() before showing it and reads model().rows() after OK.

#include "core/CoreState.h"
#include "main/models/AssignSourceModel.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::forms {

class AssignSourceDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AssignSourceDialog(const core::CoreState& core, QWidget* parent = nullptr);

    AssignSourceModel& model() { return model_; }
    // Shows the model's lists (after the caller filled them).
    void refresh();
    // Messages are boxes of the dialog's own, over it; or told to prompts when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

    QListWidget* sourceList() const { return sourceKeys_; }
    QTableWidget* grid() const { return assignGrid_; }
    void assignCurrent();
    void tryAccept();

  private:
    void updateActions();

    const core::CoreState& core_;
    AssignSourceModel model_;
    core::forms::UserPrompts* prompts_ = nullptr;
    QLabel* keysCaption_ = nullptr;
    QListWidget* sourceKeys_ = nullptr;
    QPushButton* assignButton_ = nullptr;
    QTableWidget* assignGrid_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace ir::main::forms
