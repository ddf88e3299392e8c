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

namespace ir::main::forms {

class AssignSourceDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AssignSourceDialog(const core::CoreState& core, QWidget* parent = nullptr);

    AssignSourceModel& model() { return model_; }
    // Shows the model's lists (after the caller filled them).
    void refresh();
    // Messages go here instead of a message box when set.
    void setMessageSink(std::function<void(const std::string&)> sink) { messageSink_ = std::move(sink); }

    QListWidget* sourceList() const { return sourceKeys_; }
    QTableWidget* grid() const { return assignGrid_; }
    void assignCurrent();
    void tryAccept();

  private:
    void updateActions();

    const core::CoreState& core_;
    AssignSourceModel model_;
    std::function<void(const std::string&)> messageSink_;
    QLabel* keysCaption_ = nullptr;
    QListWidget* sourceKeys_ = nullptr;
    QPushButton* assignButton_ = nullptr;
    QTableWidget* assignGrid_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace ir::main::forms
