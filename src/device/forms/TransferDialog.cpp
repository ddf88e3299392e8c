#include "device/forms/TransferDialog.h"

#include "core/TextIds.h"
#include "core/forms/QtText.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ir::device {

using core::forms::ToQString;

TransferDialog::TransferDialog(DeviceLinkBridge& bridge, TransferState& pub, Hooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)), bridge_(bridge),
      controller_(bridge.Link(), pub, [this](std::function<void()> call) {
          QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
      }) {
    setObjectName("frmDownProc");
    setWindowTitle("Infomation");
    setModal(true);

    image1_ = new QLabel(this);
    image1_->setObjectName("Image1");
    animator_ = new QLabel(this);
    animator_->setObjectName("RzAnimator1");
    animator_->setFixedSize(69, 64);
    label2_ = new QLabel("Progress", this);
    label2_->setObjectName("Label2");
    label3_ = new QLabel("Synchronising", this);
    label3_->setObjectName("Label3");
    label4_ = new QLabel(this);
    label4_->setObjectName("Label4");
    label4_->setWordWrap(true);
    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName("ProgressBar1");
    button1_ = new QPushButton("&Cancel", this);
    button1_->setObjectName("Button1");
    ShowCaptions();

    auto* top = new QHBoxLayout;
    top->addWidget(image1_);
    top->addWidget(animator_);
    top->addWidget(label4_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(label3_);
    layout->addWidget(label2_);
    layout->addWidget(progressBar1_);
    layout->addWidget(button1_, 0, Qt::AlignRight);

    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    timer1_->setInterval(200);
    timer2_ = new QTimer(this);
    timer2_->setInterval(800);
    waitLink_ = new QTimer(this);
    waitLink_->setInterval(20);
    // Every exchange reports progress; the bar follows at a pace the eye can see.
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    progressTimer_->setInterval(kProgressIntervalMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });

    connect(timer1_, &QTimer::timeout, this, [this] {
        timer2_->start();
        StartTransfer();
    });
    connect(timer2_, &QTimer::timeout, this, [this] { Timer2Tick(); });
    connect(waitLink_, &QTimer::timeout, this, [this] {
        if (Cancelled) {
            waitLink_->stop();
        } else if (controller_.Link().Connected()) {
            waitLink_->stop();
            StartTransfer();
        }
    });
    connect(button1_, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        StopDownThread();
        reject();
    });

    TransferController::Events events;
    events.status = [this](const std::string& text) { label4_->setText(ToQString(text)); };
    events.reply = [this](bool good, const ByteArray& bad) { OnReply(good, bad); };
    events.progress = [this](std::int32_t position, std::int32_t maximum) {
        progressMaximum_ = std::max(maximum, 1);
        progressValue_ = std::clamp(position, 0, progressMaximum_);
        if (!progressTimer_->isActive()) progressTimer_->start();
    };
    events.result = [this](std::int32_t value, const ByteArray& bytes, bool) { OnResult(value, bytes); };
    events.message = [this](const std::string& text) {
        // Every box but the device information ends the transfer without success.
        if (Operation != DownDeviceInfo) {
            failureReason_ = text;
            ClearProgress();
        }
        QMessageBox::information(this, ToQString(Text(core::msg::kInformationCaption)), ToQString(text));
        controller_.MessageClosed();
    };
    events.question = [this](const std::string& text) {
        const auto answer = QMessageBox::question(this, ToQString(Text(core::msg::kInformationCaption)),
                                                  ToQString(text), QMessageBox::Yes | QMessageBox::No);
        controller_.Answer(answer == QMessageBox::Yes);
    };
    events.loadModel = [this](std::int32_t modelId) {
        controller_.ModelLoaded(hooks_.loadModel ? hooks_.loadModel(modelId) : DownModelFacts{});
    };
    controller_.SetEvents(std::move(events));
}

TransferDialog::~TransferDialog() {
    controller_.Stop();
}

std::string TransferDialog::Text(std::int32_t n) const {
    return hooks_.text ? hooks_.text(n) : std::string();
}

bool TransferDialog::SerialFamily() const {
    return hooks_.settings && hooks_.settings().serialFamily;
}

QString TransferDialog::NotConnectedText() const {
    if (SerialFamily())
        return ToQString(Text(core::msg::kSerialNotConnected) + "\r" + Text(core::msg::kCheckSerialCable));
    return ToQString(Text(core::msg::kHidNotConnected));
}

void TransferDialog::SetAnimator(int index) {
    animatorIndex_ = index;
    animator_->setProperty("imageIndex", index);
}

void TransferDialog::ShowProgress() {
    if (progressBar1_->maximum() != progressMaximum_) progressBar1_->setMaximum(progressMaximum_);
    if (progressBar1_->value() == progressValue_) return;
    progressBar1_->setValue(progressValue_);
    ++progressUpdates_;
}

void TransferDialog::ClearProgress() {
    progressTimer_->stop();
    progressValue_ = 0;
    progressBar1_->setValue(0);
}

void TransferDialog::ShowCaptions() {
    // The captions in the program's language of the moment; the design texts stay when no texts
    // are given.
    if (!hooks_.text) return;
    const auto caption = [this](std::int32_t n, const char* fallback) {
        const std::string text = Text(n);
        return text.empty() ? QString::fromUtf8(fallback) : ToQString(text);
    };
    setWindowTitle(caption(core::msg::kInformationCaption, "Infomation"));
    label2_->setText(caption(core::msg::kTransferProgress, "Progress"));
    label3_->setText(caption(core::msg::kTransferSynchronising, "Synchronising"));
    button1_->setText(QStringLiteral("&") + caption(core::msg::kButtonCancel, "Cancel"));
}

void TransferDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog lives for the run; the language may have changed since it was last shown.
    ShowCaptions();
    failed_ = false;
    failureReason_.clear();
    progressUpdates_ = 0;
    progressTimer_->stop();
    timer2_->stop();
    label4_->setFixedWidth(SerialFamily() ? 394 : 186);
    if (controller_.Link().Connected()) {
        label4_->setText(ToQString(Text(SerialFamily() ? core::msg::kPleaseWait : core::msg::kHidWorking)));
        SetAnimator(1);
    } else {
        label4_->setText(NotConnectedText());
        SetAnimator(0);
    }
    timer1_->start();
    image1_->setVisible(!SerialFamily());
    progressBar1_->setValue(0);
}

void TransferDialog::StartTransfer() {
    if (Cancelled) return;
    if (!controller_.Link().Connected()) {
        // Wait without blocking the GUI; Cancel ends the wait.
        label4_->setText(NotConnectedText());
        waitLink_->start();
        return;
    }
    label4_->setText(ToQString(Text(SerialFamily() ? core::msg::kPleaseWait : core::msg::kHidWorking)));
    progressBar1_->setValue(0);
    StopDownThread();
    if ((Operation == DownReadBack || Operation == 3) && hooks_.setProjectImage) hooks_.setProjectImage({});
    const ByteArray image = hooks_.projectImage ? hooks_.projectImage() : ByteArray{};
    DownSettings settings = hooks_.settings ? hooks_.settings() : DownSettings{};
    quietChanges_ = bridge_.holdConnectionNotices();
    controller_.Start(std::move(settings), image, Addresses, Operation);
    transferRunning_ = true;
    if (Operation == DownProgram && hooks_.deleteHistoryTemp) hooks_.deleteHistoryTemp();
}

void TransferDialog::StopDownThread() {
    transferRunning_ = false;
    controller_.Stop();
    quietChanges_.Release();
}

void TransferDialog::Timer2Tick() {
    if (!controller_.Link().Connected()) {
        label4_->setText(NotConnectedText());
        SetAnimator(0);
    } else if (transferRunning_) {
        SetAnimator(animatorIndex_ == 2 ? 1 : 2);
    }
}

void TransferDialog::OnReply(bool good, const ByteArray& badBytes) {
    if (good) {
        label3_->setText(ToQString(Text(core::msg::kProgrammerAnswered)));
        return;
    }
    if (badBytes.size() > 32) return;
    QString text = "Error Code:";
    for (const std::uint8_t b : badBytes)
        text += QString("%1 ").arg(b, 2, 16, QChar('0')).toUpper();
    label3_->setText(text);
    if (failureReason_.empty() || failureReason_.rfind("Error Code:", 0) == 0)
        failureReason_ = text.trimmed().toStdString();
}

void TransferDialog::OnResult(std::int32_t value, const ByteArray& bytes) {
    if (value == 0) {
        failed_ = true;
        ClearProgress();
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    SetAnimator(3);
    timer2_->stop();
    failureReason_.clear();
    progressValue_ = progressMaximum_;
    ShowProgress();
    if (Operation == DownProgram) label4_->setText(ToQString(Text(core::msg::kProgrammingFinished)));
    if ((Operation == DownReadBack || Operation == 3) && hooks_.setProjectImage)
        hooks_.setProjectImage(bytes);
    done(QDialog::Accepted);
}

void TransferDialog::done(int result) {
    Cancelled = Cancelled || result != QDialog::Accepted;
    StopDownThread();
    timer1_->stop();
    timer2_->stop();
    waitLink_->stop();
    progressTimer_->stop();
    QDialog::done(result);
}

void TransferDialog::WMShowMessage(const QString& text, const QString& caption) {
    QMessageBox::information(this, caption, text);
}

void TransferDialog::closeEvent(QCloseEvent* event) {
    Cancelled = true;
    StopDownThread();
    timer1_->stop();
    timer2_->stop();
    waitLink_->stop();
    progressTimer_->stop();
    QDialog::closeEvent(event);
}

} // namespace ir::device
