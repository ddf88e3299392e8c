/*
 * A dialog that shows the device's work mode for one tab and reads or writes it. The tab is
 * slot/2. workModeColumn maps it to an index in the transfer state's mode bytes, and the
 * constructor stores that index, or -1, in WorkModeIndex. Write stores the chosen radio's byte at
 * that index before running the transfer, and read only runs it. After a successful transfer the
 * radios show the mode again from DeviceBlockModes.
 */
#include "main/forms/WorkModeDialog.h"

#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/forms/LearningSwitch.h"
#include "device/link/DeviceManager.h"
#include "device/transfer/TransferState.h"
#include "main/models/WorkModeText.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ir::main::forms {

WorkModeDialog::WorkModeDialog(const core::Project& project, device::TransferState& transfer,
                               device::ProgrammerLink& link, std::int32_t slot,
                               KeyGridWidget::TransferRunner runTransfer, QWidget* parent)
    : QDialog(parent), project_(project), transfer_(transfer), link_(link), slot_(slot),
      runTransfer_(std::move(runTransfer)) {
    setObjectName(QStringLiteral("frmWorkMode"));
    setWindowTitle(QStringLiteral("Working Mode Switch"));
    auto* column = new QVBoxLayout(this);
    modeGroup_ = new QGroupBox(this);
    modeGroup_->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QVBoxLayout(modeGroup_);
    items_ = new QButtonGroup(this);
    int id = 0;
    // Radio ids follow caption order: 0 for NVS Code, 1 for Learning code.
    for (const char* caption : {"NVS Code", "Learning code"}) {
        auto* radio = new QRadioButton(QLatin1String(caption), modeGroup_);
        items_->addButton(radio, id++);
        radios->addWidget(radio);
    }
    auto* buttons = new QHBoxLayout;
    writeButton_ = new QPushButton(QStringLiteral("Write"), this);
    writeButton_->setObjectName(QStringLiteral("Button1"));
    readButton_ = new QPushButton(QStringLiteral("Read"), this);
    readButton_->setObjectName(QStringLiteral("Button3"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {writeButton_, readButton_, cancelButton_})
        buttons->addWidget(b);
    column->addWidget(modeGroup_);
    column->addLayout(buttons);
    connect(writeButton_, &QPushButton::clicked, this, &WorkModeDialog::writeMode);
    connect(readButton_, &QPushButton::clicked, this, &WorkModeDialog::readMode);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Computed with the current count of mode bytes; a tab beyond them gets no index.
    const auto index = workModeColumn(project_, slot_ / 2, transfer_.BlockModes.size());
    transfer_.WorkModeIndex = index ? static_cast<std::int32_t>(*index) : -1;
    showMode();
}

int WorkModeDialog::chosenItem() const {
    // Returns -1 while no radio is checked.
    return items_->checkedId();
}

void WorkModeDialog::choose(int item) {
    // An item with no radio checks nothing and leaves the current choice.
    if (QAbstractButton* b = items_->button(item)) b->setChecked(true);
}

void WorkModeDialog::showMode() {
    choose(workModeItem(workModeOfTab(project_, transfer_.DeviceBlockModes, slot_ / 2)));
}

bool WorkModeDialog::transfer(device::TransferOperation operation) {
    // A tab whose byte the device does not have is refused rather than written past the bytes.
    const auto index = workModeColumn(project_, slot_ / 2, transfer_.BlockModes.size());
    // Also refused when no transfer runner was given; nothing is changed in the transfer state
    // then.
    if (!index || !runTransfer_) {
        const std::string message = "This page has no work mode on the device.";
        if (prompts_ != nullptr)
            prompts_->tell(message, core::forms::toStdString(windowTitle()),
                           core::forms::MessageKind::Warning);
        else
            ir::core::forms::warningBox(this, windowTitle(), QString::fromStdString(message));
        return false;
    }
    device::TransferState& state = transfer_;
    state.WorkModeIndex = static_cast<std::int32_t>(*index);
    // With no radio checked, a write sends the byte already held at that index unchanged.
    if (operation == device::TransferOperation::WriteModeByte && chosenItem() >= 0)
        state.BlockModes[*index] = workModeByte(chosenItem());
    // Learning is switched off before the link is used for the transfer.
    device::LearningSwitch::switchOffForTransfer(link_);
    // A failed transfer leaves the radios as they were, not refreshed from the device bytes.
    if (!runTransfer_({operation, {}, {}})) return false;
    showMode();
    return true;
}

bool WorkModeDialog::writeMode() {
    return transfer(device::TransferOperation::WriteModeByte);
}

bool WorkModeDialog::readMode() {
    return transfer(device::TransferOperation::ReadModeBytes);
}

} // namespace ir::main::forms
