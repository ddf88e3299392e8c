#pragma once
// The one modal dialog every device transfer runs through: it waits for a connected device,
// runs the programming thread through a TransferController, shows its status, reply and
// progress, and ends on the thread's result (accepted = success). Every way of closing it stops
// the thread first. While the thread runs, nobody else hears of connection changes. A transfer
// goes in as a request and comes out as an outcome; the dialog touches no project.

#include "device/bridge/DeviceLinkBridge.h"
#include "device/transfer/TransferController.h"
#include "device/transfer/TransferOutcome.h"
#include "device/transfer/TransferRequest.h"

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
    // What the dialog needs from the program.
    struct Hooks {
        std::function<TransferSettings()> settings; // serialFamily there picks the family shown
        std::function<TransferModelFacts(std::int32_t modelId)> loadModel; // the main window's model load
        std::function<std::string(std::int32_t n)> text;                   // language text n
    };

    TransferDialog(DeviceLinkBridge& bridge, TransferState& pub, Hooks hooks, QWidget* parent = nullptr);
    ~TransferDialog() override;

    // The transfer the next open() or exec() runs.
    void setRequest(TransferRequest request);
    // Runs request modally and answers how it ended.
    TransferOutcome run(TransferRequest request);
    // How the last transfer ended (a transfer still running: not done, not failed).
    TransferOutcome outcome() const;
    TransferOperation operation() const { return request_.operation; }
    // The bar is updated at most once per interval, not on every exchange.
    static constexpr int kProgressIntervalMs = 40;
    bool isRunning() const { return controller_.Running(); }

    void stopTransfer();
    void startTransfer();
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
    TransferRequest request_;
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
    std::string failureReason_;
    ByteArray readBytes_;
    int animatorIndex_ = 0;
    bool transferRunning_ = false;
    bool cancelled_ = false;
    bool done_ = false;
    bool failed_ = false;
};

} // namespace ir::device
