#pragma once
// The work-mode dialog (frmWorkMode): reads or writes the block-mode byte of one tab's learning
// memory. It stays open after a transfer, so the user can read and write several times.

#include "core/Project.h"
#include "device/link/ProgrammerLink.h"
#include "device/transfer/TransferState.h"
#include "main/forms/KeyGridWidget.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::forms {

class WorkModeDialog : public QDialog {
    Q_OBJECT
  public:
    WorkModeDialog(const core::Project& project, device::TransferState& transfer,
                   device::ProgrammerLink& link, std::int32_t slot, KeyGridWidget::TransferRunner runTransfer,
                   QWidget* parent = nullptr);

    // 0 "NVS Code", 1 "Learning code", -1 none.
    int chosenItem() const;
    void choose(int item);
    // The Write and Read buttons; false when refused or the transfer failed.
    bool writeMode();
    bool readMode();
    // A refusal is a box of the dialog's own, over it; or told to prompts when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

  private:
    void showMode();
    bool transfer(device::TransferOperation operation);

    const core::Project& project_;
    device::TransferState& transfer_;
    device::ProgrammerLink& link_;
    std::int32_t slot_;
    KeyGridWidget::TransferRunner runTransfer_;
    core::forms::UserPrompts* prompts_ = nullptr;
    QGroupBox* modeGroup_ = nullptr;
    QButtonGroup* items_ = nullptr;
    QPushButton* writeButton_ = nullptr;
    QPushButton* readButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace ir::main::forms
