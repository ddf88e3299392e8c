#pragma once
// The small modal box asking the user to wait until a remote leaves learning mode. It closes on
// any device change, when the learning device answers, or after 30 s.

#include "device/link/ProgrammerLink.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QTimer;

namespace ir::device {

class DeviceWaitDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DeviceWaitDialog(ProgrammerLink& link, QWidget* parent = nullptr);
    ~DeviceWaitDialog() override;

    static constexpr std::int64_t kGiveUpMs = 30000;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void Tick();
    void RestoreHandler();

    ProgrammerLink& link_;
    QLabel* label1_ = nullptr;
    QTimer* timer1_ = nullptr;
    QElapsedTimer shown_;
    ProgrammerLink::ChangeHandler savedHandler_;
    bool handlerInstalled_ = false;
};

// Shows the wait box modally.
void ShowUsbWait(ProgrammerLink& link, QWidget* parent = nullptr);

} // namespace ir::device
