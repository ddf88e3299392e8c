/*
 * Runs one device transfer per showing of a modal dialog. showEvent resets the state and starts a
 * 200 ms delay, after which startTransfer waits for a connected link, takes a silent
 * connection-notice hold and starts the controller. The controller's events update the status,
 * reply and progress, open message and question boxes, and end the run on its result, either by
 * closing the dialog as failed or by accepting it. done and closeEvent both stop the controller,
 * release the hold and stop every timer, and outcome reads the flags they leave behind.
 */
#include "device/forms/TransferDialog.h"

#include "core/TextIds.h"
#include "core/forms/MessageBoxes.h"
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

using core::forms::toQString;

TransferDialog::TransferDialog(DeviceLinkBridge& bridge, TransferState& pub, Hooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)), bridge_(bridge),
      controller_(bridge.link(), pub, [this](std::function<void()> call) {
          // Each call handed over is queued to the dialog's event loop rather than run inside the
          // caller.
          QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
      }) {
    setObjectName("frmDownProc");
    setWindowTitle("Infomation");
    setModal(true);

    deviceImage_ = new QLabel(this);
    deviceImage_->setObjectName("Image1");
    animator_ = new QLabel(this);
    animator_->setObjectName("RzAnimator1");
    animator_->setFixedSize(69, 64);
    progressLabel_ = new QLabel("Progress", this);
    progressLabel_->setObjectName("Label2");
    replyLabel_ = new QLabel("Synchronising", this);
    replyLabel_->setObjectName("Label3");
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("Label4");
    statusLabel_->setWordWrap(true);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("ProgressBar1");
    cancelButton_ = new QPushButton("&Cancel", this);
    cancelButton_->setObjectName("Button1");
    // Captions are set once here and again on every showing.
    showCaptions();

    auto* top = new QHBoxLayout;
    top->addWidget(deviceImage_);
    top->addWidget(animator_);
    top->addWidget(statusLabel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(replyLabel_);
    layout->addWidget(progressLabel_);
    layout->addWidget(progressBar_);
    layout->addWidget(cancelButton_, 0, Qt::AlignRight);

    startDelay_ = new QTimer(this);
    startDelay_->setSingleShot(true);
    // The delay lets the show finish before the animation and the transfer start.
    startDelay_->setInterval(200);
    animationTimer_ = new QTimer(this);
    animationTimer_->setInterval(800);
    waitLink_ = new QTimer(this);
    // While no device is connected, the link is checked every 20 ms.
    waitLink_->setInterval(20);
    // Every exchange reports progress; the bar follows at a pace the eye can see.
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    progressTimer_->setInterval(kProgressIntervalMs);
    // Single-shot: the first progress event starts it and later ones only store values, so the bar
    // is set at most once per 40 ms, with the latest values.
    connect(progressTimer_, &QTimer::timeout, this, [this] { showProgress(); });

    connect(startDelay_, &QTimer::timeout, this, [this] {
        animationTimer_->start();
        startTransfer();
    });
    connect(animationTimer_, &QTimer::timeout, this, [this] { followConnection(); });
    connect(waitLink_, &QTimer::timeout, this, [this] {
        // A cancelled wait stops without starting the transfer.
        if (cancelled_) {
            waitLink_->stop();
        } else if (controller_.Link().Connected()) {
            waitLink_->stop();
            startTransfer();
        }
    });
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        // Set before stopping, so a later waitLink tick or startTransfer does nothing.
        cancelled_ = true;
        stopTransfer();
        reject();
    });

    TransferController::Events events;
    events.status = [this](const std::string& text) { statusLabel_->setText(toQString(text)); };
    events.reply = [this](bool good, const ByteArray& bad) { showReply(good, bad); };
    events.progress = [this](std::int32_t position, std::int32_t maximum) {
        // The maximum is at least 1 and the position is clamped into 0..maximum: position 120 of
        // 100 shows 100, and a maximum of 0 becomes 1.
        progressMaximum_ = std::max(maximum, 1);
        progressValue_ = std::clamp(position, 0, progressMaximum_);
        if (!progressTimer_->isActive()) progressTimer_->start();
    };
    events.result = [this](std::int32_t value, const ByteArray& bytes, bool) { transferEnded(value, bytes); };
    events.message = [this](const std::string& text) {
        // Every box but the device information ends the transfer without success.
        if (request_.operation != TransferOperation::DeviceInfo) {
            failureReason_ = text;
            clearProgress();
        }
        ir::core::forms::informationBox(this, toQString(languageText(core::msg::kInformationCaption)),
                                        toQString(text));
        // Reported to the controller only after the box has closed.
        controller_.MessageClosed();
    };
    events.question = [this](const std::string& text) {
        const auto answer =
            ir::core::forms::questionBox(this, toQString(languageText(core::msg::kInformationCaption)),
                                         toQString(text), QMessageBox::Yes | QMessageBox::No);
        controller_.Answer(answer == QMessageBox::Yes);
    };
    events.loadModel = [this](std::int32_t modelId) {
        // Without a loadModel hook, the controller gets default model facts.
        controller_.ModelLoaded(hooks_.loadModel ? hooks_.loadModel(modelId) : TransferModelFacts{});
    };
    controller_.SetEvents(std::move(events));
}

TransferDialog::~TransferDialog() {
    controller_.Stop();
}

std::string TransferDialog::languageText(std::int32_t n) const {
    // Without a text hook every language text is empty.
    return hooks_.text ? hooks_.text(n) : std::string();
}

bool TransferDialog::serialFamily() const {
    // Without a settings hook the dialog shows the HID family.
    return hooks_.settings && hooks_.settings().serialFamily;
}

QString TransferDialog::notConnectedText() const {
    if (serialFamily())
        return toQString(languageText(core::msg::kSerialNotConnected) + "\r" +
                         languageText(core::msg::kCheckSerialCable));
    return toQString(languageText(core::msg::kHidNotConnected));
}

// The picture index goes to the animator as its "imageIndex" property, and animatorIndex_
// remembers it for the alternation in followConnection.
void TransferDialog::setAnimator(int index) {
    animatorIndex_ = index;
    animator_->setProperty("imageIndex", index);
}

void TransferDialog::showProgress() {
    // Only values that changed are set on the bar.
    if (progressBar_->maximum() != progressMaximum_) progressBar_->setMaximum(progressMaximum_);
    if (progressBar_->value() != progressValue_) progressBar_->setValue(progressValue_);
}

void TransferDialog::clearProgress() {
    progressTimer_->stop();
    // The stored value is zeroed too, so a later showProgress cannot bring the old share back.
    progressValue_ = 0;
    progressBar_->setValue(0);
}

void TransferDialog::showCaptions() {
    // The captions in the program's language of the moment; the design texts stay when no texts
    // are given.
    if (!hooks_.text) return;
    const auto caption = [this](std::int32_t n, const char* fallback) {
        const std::string text = languageText(n);
        // Each caption falls back to its design text on its own when its language text is empty.
        return text.empty() ? QString::fromUtf8(fallback) : toQString(text);
    };
    setWindowTitle(caption(core::msg::kInfomationCaption, "Infomation"));
    progressLabel_->setText(caption(core::msg::kTransferProgress, "Progress"));
    replyLabel_->setText(caption(core::msg::kTransferSynchronising, "Synchronising"));
    // The "&" prefix gives the button its mnemonic.
    cancelButton_->setText(QStringLiteral("&") + caption(core::msg::kButtonCancel, "Cancel"));
}

void TransferDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog lives for the run; the language may have changed since it was last shown.
    showCaptions();
    // Each showing is a transfer of its own.
    cancelled_ = false;
    done_ = false;
    failed_ = false;
    failureReason_.clear();
    progressTimer_->stop();
    animationTimer_->stop();
    statusLabel_->setFixedWidth(serialFamily() ? 394 : 186);
    if (controller_.Link().Connected()) {
        statusLabel_->setText(
            toQString(languageText(serialFamily() ? core::msg::kPleaseWait : core::msg::kHidWorking)));
        setAnimator(1);
    } else {
        statusLabel_->setText(notConnectedText());
        setAnimator(0);
    }
    // The transfer itself starts from the delay timer, not inside the show event.
    startDelay_->start();
    // The device image is shown for the HID family only.
    deviceImage_->setVisible(!serialFamily());
    progressBar_->setValue(0);
}

void TransferDialog::startTransfer() {
    if (cancelled_) return;
    if (!controller_.Link().Connected()) {
        // Wait without blocking the GUI; Cancel ends the wait.
        statusLabel_->setText(notConnectedText());
        // Polling instead of blocking keeps the dialog responsive; Cancel sets cancelled_, which
        // stops the wait.
        waitLink_->start();
        return;
    }
    statusLabel_->setText(
        toQString(languageText(serialFamily() ? core::msg::kPleaseWait : core::msg::kHidWorking)));
    progressBar_->setValue(0);
    // The previous run's controller and hold end before new ones begin.
    stopTransfer();
    readBytes_.clear();
    TransferSettings settings = hooks_.settings ? hooks_.settings() : TransferSettings{};
    // A hold without a callback: connection changes go unheard while the thread runs.
    quietChanges_ = bridge_.holdConnectionNotices();
    controller_.Start(std::move(settings), request_);
    transferRunning_ = true;
}

void TransferDialog::setRequest(TransferRequest request) {
    request_ = std::move(request);
    cancelled_ = false;
    // Clears the previous transfer's flags, failure reason and bytes, so outcome describes only
    // the new request.
    done_ = false;
    failed_ = false;
    failureReason_.clear();
    readBytes_.clear();
}

TransferOutcome TransferDialog::run(TransferRequest request) {
    setRequest(std::move(request));
    exec();
    // Read once exec has returned, after done or closeEvent has set the flags.
    return outcome();
}

TransferOutcome TransferDialog::outcome() const {
    return {done_, failed_, failureReason_, readBytes_};
}

void TransferDialog::stopTransfer() {
    transferRunning_ = false;
    controller_.Stop();
    // Hands connection notices back once the controller has stopped.
    quietChanges_.release();
}

void TransferDialog::followConnection() {
    if (!controller_.Link().Connected()) {
        statusLabel_->setText(notConnectedText());
        setAnimator(0);
    } else if (transferRunning_) {
        // On each 800 ms tick the running picture alternates between 1 and 2; without a link it
        // shows 0 and the not-connected text.
        setAnimator(animatorIndex_ == 2 ? 1 : 2);
    }
}

void TransferDialog::showReply(bool good, const ByteArray& badBytes) {
    if (good) {
        replyLabel_->setText(toQString(languageText(core::msg::kProgrammerAnswered)));
        return;
    }
    // Bad replies longer than 32 bytes are not shown. Bytes 0x0a, 0xff give "Error Code:0A FF ".
    if (badBytes.size() > 32) return;
    QString text = "Error Code:";
    for (const std::uint8_t b : badBytes)
        text += QString("%1 ").arg(b, 2, 16, QChar('0')).toUpper();
    replyLabel_->setText(text);
    // The code becomes the failure reason unless a message box set one first; a newer code
    // replaces an older one.
    if (failureReason_.empty() || failureReason_.rfind("Error Code:", 0) == 0)
        failureReason_ = text.trimmed().toStdString();
}

void TransferDialog::transferEnded(std::int32_t value, const ByteArray& bytes) {
    // A result of 0 is a failure. The close is queued so that this event handler returns first,
    // and it goes through closeEvent, which marks the run cancelled.
    if (value == 0) {
        failed_ = true;
        clearProgress();
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    setAnimator(3);
    animationTimer_->stop();
    failureReason_.clear();
    // On success the bar is filled to its maximum.
    progressValue_ = progressMaximum_;
    showProgress();
    if (request_.operation == TransferOperation::Program)
        statusLabel_->setText(toQString(languageText(core::msg::kProgrammingFinished)));
    // Only ReadBack keeps the bytes, for outcome to return.
    if (request_.operation == TransferOperation::ReadBack) readBytes_ = bytes;
    done_ = true;
    done(QDialog::Accepted);
}

void TransferDialog::done(int result) {
    // Any result other than Accepted counts as cancelled, including a rejection from the Cancel
    // button.
    cancelled_ = cancelled_ || result != QDialog::Accepted;
    stopTransfer();
    startDelay_->stop();
    animationTimer_->stop();
    waitLink_->stop();
    progressTimer_->stop();
    QDialog::done(result);
}

void TransferDialog::closeEvent(QCloseEvent* event) {
    // Closing repeats what done does, so the thread stops whichever way the dialog goes.
    cancelled_ = true;
    stopTransfer();
    startDelay_->stop();
    animationTimer_->stop();
    waitLink_->stop();
    progressTimer_->stop();
    QDialog::closeEvent(event);
}

} // namespace ir::device
