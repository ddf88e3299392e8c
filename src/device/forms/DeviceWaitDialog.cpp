#include "device/forms/DeviceWaitDialog.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ir::device {

DeviceWaitDialog::DeviceWaitDialog(ProgrammerLink& link, QWidget* parent) : QDialog(parent), link_(link) {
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

DeviceWaitDialog::~DeviceWaitDialog() {
    RestoreHandler();
}

void DeviceWaitDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    timer1_->start();
    shown_.start();
    if (!handlerInstalled_) {
        savedHandler_ = link_.OnChange();
        handlerInstalled_ = true;
        // Device changes may be noticed on another thread: close through the event loop.
        QPointer<DeviceWaitDialog> self(this);
        link_.SetOnChange([self](bool) {
            if (self)
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        if (self) self->reject();
                    },
                    Qt::QueuedConnection);
        });
    }
}

void DeviceWaitDialog::Tick() {
    if (shown_.elapsed() > kGiveUpMs) {
        reject();
        return;
    }
    update();
    ByteArray reply;
    if (link_.DeviceIndex() == 3 && link_.ReadDeviceReply(reply)) reject();
}

void DeviceWaitDialog::RestoreHandler() {
    if (!handlerInstalled_) return;
    link_.SetOnChange(savedHandler_);
    handlerInstalled_ = false;
}

void DeviceWaitDialog::done(int result) {
    timer1_->stop();
    RestoreHandler();
    QDialog::done(result);
}

void ShowUsbWait(ProgrammerLink& link, QWidget* parent) {
    DeviceWaitDialog box(link, parent);
    box.exec();
}

} // namespace ir::device
