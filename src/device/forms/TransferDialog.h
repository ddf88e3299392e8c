#pragma once
// The one modal dialog every device transfer runs through: it waits for a connected device,
// runs the programming thread through a TransferController, shows its status, reply and
// progress, and ends on the thread's result (accepted = success). Every way of closing it stops
// the thread first. While the thread runs, nobody else hears of connection changes.

#include "device/forms/DeviceLinkBridge.h"
#include "device/transfer/TransferController.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ir::device {

class TransferDialog : public QDialog {
    Q_OBJECT
  public:
    // What the dialog needs from the project.
    struct Hooks {
        std::function<DownSettings()> settings;  // serialFamily there picks the family shown
        std::function<ByteArray()> projectImage; // the image to program
        std::function<void(const ByteArray& bytes)> setProjectImage;   // bytes read back
        std::function<DownModelFacts(std::int32_t modelId)> loadModel; // the main window's model load
        std::function<void()> deleteHistoryTemp;                       // before a program
        std::function<std::string(std::int32_t n)> text;               // language text n
    };

    TransferDialog(DeviceLinkBridge& bridge, TransferState& pub, Hooks hooks, QWidget* parent = nullptr);
    ~TransferDialog() override;

    std::uint8_t operation = 0;
    UInt16List addresses;
    bool cancelled = false;
    // The transfer ran and ended without success (Cancelled is then set too, as by a close).
    bool failed() const { return failed_; }
    // Why the last transfer failed as far as the dialog knows it: the box the transfer ended
    // with, or the programmer's last bad reply; empty when it gave no reason.
    std::string failureReason() const { return failureReason_; }
    // How often the progress bar took a new value in the last transfer (it is updated at most
    // once per kProgressIntervalMs, not on every exchange).
    int progressUpdates() const { return progressUpdates_; }
    static constexpr int kProgressIntervalMs = 40;
    bool isRunning() const { return controller_.Running(); }

    void stopTransfer() { stopDownThread(); }
    void startTransfer();
    void stopDownThread();
    // The animation picture shown: 0 no device, 1 and 2 alternate while running, 3 finished.
    int animatorIndex() const { return animatorIndex_; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void showCaptions();
    std::string languageText(std::int32_t n) const;
    bool serialFamily() const;
    QString notConnectedText() const;
    void setAnimator(int index);
    void transferEnded(std::int32_t value, const ByteArray& bytes);
    void showReply(bool good, const ByteArray& badBytes);
    void followConnection();
    void showProgress();
    // A failed end: the bar no longer claims a share of the work done.
    void clearProgress();

    Hooks hooks_;
    DeviceLinkBridge& bridge_;
    TransferController controller_;
    ConnectionNoticeHold quietChanges_;
    QLabel* deviceImage_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* replyLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* animator_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* startDelay_ = nullptr;
    QTimer* animationTimer_ = nullptr;
    QTimer* waitLink_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    std::int32_t progressValue_ = 0;
    std::int32_t progressMaximum_ = 1;
    int progressUpdates_ = 0;
    std::string failureReason_;
    int animatorIndex_ = 0;
    bool transferRunning_ = false;
    bool failed_ = false;
};

} // namespace ir::device
