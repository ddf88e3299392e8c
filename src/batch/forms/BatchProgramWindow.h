#pragma once
// The batch tool's window (frmBatchProgram): the image the main window handed over, and one
// remote programmed after another through the transfer dialog, with the count of remotes
// programmed and failed. The decisions are BatchProgramModel's.

#include "batch/models/BatchProgramModel.h"
#include "device/forms/TransferDialog.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ir::batch {

class BatchProgramWindow : public QWidget {
    Q_OBJECT
  public:
    // makeHooks: the transfer dialog's hooks for the image held (its settings); the image itself
    // goes into the dialog as the Program request.
    BatchProgramWindow(device::DeviceLinkBridge& bridge, device::TransferState& transfer,
                       std::function<device::TransferDialog::Hooks(const main::HandedImage&)> makeHooks,
                       QWidget* parent = nullptr);

    BatchProgramModel& model() { return model_; }
    void showImage(const main::HandedImage& image);
    void showFetchError(const QString& error);
    // Programs one remote through the modal transfer dialog.
    void programNext();
    // Tests answer in place of the modal dialog: run it and report (accepted, cancelled).
    void setTransferRunner(std::function<std::pair<bool, bool>(device::TransferDialog&)> runner) {
        runner_ = std::move(runner);
    }

  private:
    void showCounts();

    BatchProgramModel model_;
    device::DeviceLinkBridge& bridge_;
    device::TransferState& transfer_;
    std::function<device::TransferDialog::Hooks(const main::HandedImage&)> makeHooks_;
    std::function<std::pair<bool, bool>(device::TransferDialog&)> runner_;
    QLabel* lblImage = nullptr; // why there is no image
    QLabel* lblDeviceType = nullptr;
    QLabel* lblDeviceTypeValue = nullptr;
    QLabel* lblModelId = nullptr;
    QLabel* lblModelIdValue = nullptr;
    QLabel* lblImageSize = nullptr;
    QLabel* lblImageSizeValue = nullptr;
    QPlainTextEdit* memImage = nullptr;
    QLabel* lblSucceeded = nullptr;
    QLabel* lblSucceededCount = nullptr;
    QLabel* lblFailed = nullptr;
    QLabel* lblFailedCount = nullptr;
    QPushButton* btnProgram = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace ir::batch
