/*
 * A modal wait box that polls the programmer every second and closes itself when a HID device
 * answers, when any connection change reaches its notice hold, or after kGiveUpMs. showEvent
 * starts the polling and takes the hold, and done stops both, so every way of closing ends them.
 */
#include "device/forms/DeviceWaitDialog.h"

#include "core/forms/FormTranslator.h"
#include "core/forms/WaitDialog.h"
#include "device/link/ProductTable.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ir::device {

DeviceWaitDialog::DeviceWaitDialog(DeviceLinkBridge& bridge, const core::CoreState& core, QWidget* parent)
    : QDialog(parent), bridge_(bridge) {
    setObjectName("frmUSBMsg");
    setWindowTitle(core::forms::waitWindowCaption());
    // On top of other windows and without a close button, so the title bar gives no way out.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    messageLabel_ = new QLabel(
        "Please waiting for exit of the remote control till the led is off or plug USB cable again!", this);
    messageLabel_->setObjectName("Label1");
    messageLabel_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messageLabel_);
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(1000);
    connect(pollTimer_, &QTimer::timeout, this, [this] { pollDevice(); });
    core::forms::translateForm(this, core);
}

DeviceWaitDialog::~DeviceWaitDialog() = default;

void DeviceWaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    pollTimer_->start();
    shown_.start();
    // The hold's callback rejects on any connection change, whatever bool it gets; the check keeps
    // a hold still in force from being replaced.
    if (!changes_.held()) changes_ = bridge_.holdConnectionNotices([this](bool) { reject(); });
}

void DeviceWaitDialog::pollDevice() {
    // kGiveUpMs is 30000, so the box gives up 30 s after it was shown.
    if (shown_.elapsed() > kGiveUpMs) {
        reject();
        return;
    }
    update();
    // A programmer that cannot cancel learning speaks again only once it has left learning: its
    // acknowledgement, or the upload of a key pressed meanwhile, which no learner takes.
    ByteArray reply;
    ProgrammerLink& link = bridge_.link();
    // Only a HID device is read, and any reply at all ends the wait; its bytes are not looked at.
    if (IsHidDeviceIndex(link.DeviceIndex()) && link.ReadDeviceReply(reply)) reject();
}

void DeviceWaitDialog::done(int result) {
    pollTimer_->stop();
    // Released before the dialog finishes, so notices go back to the previous holder, or to
    // connectionChanged.
    changes_.release();
    QDialog::done(result);
}

void showUsbWait(DeviceLinkBridge& bridge, const core::CoreState& core, QWidget* parent) {
    // Lives on the stack: exec blocks in its own event loop until done, and the box is destroyed
    // on return.
    DeviceWaitDialog box(bridge, core, parent);
    box.exec();
}

} // namespace ir::device
