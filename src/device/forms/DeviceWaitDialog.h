#pragma once
// The small modal box asking the user to wait until a remote leaves learning mode. It closes on
// any device change, when the learning device answers, or after 30 s. While it is shown, device
// changes are its own: nobody else hears of them. Its texts come in the current language.

#include "core/CoreState.h"
#include "device/bridge/DeviceLinkBridge.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QTimer;

namespace ir::device {

class DeviceWaitDialog : public QDialog {
    Q_OBJECT
  public:
    DeviceWaitDialog(DeviceLinkBridge& bridge, const core::CoreState& core, QWidget* parent = nullptr);
    ~DeviceWaitDialog() override;

    static constexpr std::int64_t kGiveUpMs = 30000;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void pollDevice();

    DeviceLinkBridge& bridge_;
    QLabel* messageLabel_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    QElapsedTimer shown_;
    ConnectionNoticeHold changes_;
};

// Shows the wait box modally.
void showUsbWait(DeviceLinkBridge& bridge, const core::CoreState& core, QWidget* parent = nullptr);

} // namespace ir::device
