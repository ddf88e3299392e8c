#include "device/forms/DeviceWaitDialog.h"

#include "device/link/ProductTable.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ir::device {

DeviceWaitDialog::DeviceWaitDialog(DeviceLinkBridge& bridge, QWidget* parent)
    : QDialog(parent), bridge_(bridge) {
    setObjectName("frmUSBMsg");
    setWindowTitle("Infomation");
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    label1_ = new QLabel(
        "Please waiting for exit of the remote control till the led is off or plug USB cable again!", this);
    label1_->setObjectName("Label1");
    label1_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, [this] { Tick(); });
}

DeviceWaitDialog::~DeviceWaitDialog() = default;

void DeviceWaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    timer1_->start();
    shown_.start();
    if (!changes_.Held()) changes_ = bridge_.holdConnectionNotices([this](bool) { reject(); });
}

void DeviceWaitDialog::Tick() {
    if (shown_.elapsed() > kGiveUpMs) {
        reject();
        return;
    }
    update();
    ByteArray reply;
    ProgrammerLink& link = bridge_.Link();
    if (WaitClosesOnAnyReplyIndex(link.DeviceIndex()) && link.ReadDeviceReply(reply)) reject();
}

void DeviceWaitDialog::done(int result) {
    timer1_->stop();
    changes_.Release();
    QDialog::done(result);
}

void ShowUsbWait(DeviceLinkBridge& bridge, QWidget* parent) {
    DeviceWaitDialog box(bridge, parent);
    box.exec();
}

} // namespace ir::device
