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

  private:
    void showCounts();

    BatchProgramModel model_;
    device::DeviceLinkBridge& bridge_;
    device::TransferState& transfer_;
    std::function<device::TransferDialog::Hooks(const main::HandedImage&)> makeHooks_;
    QLabel* lblImage_ = nullptr; // why there is no image
    QLabel* lblDeviceType_ = nullptr;
    QLabel* lblDeviceTypeValue_ = nullptr;
    QLabel* lblModelId_ = nullptr;
    QLabel* lblModelIdValue_ = nullptr;
    QLabel* lblImageSize_ = nullptr;
    QLabel* lblImageSizeValue_ = nullptr;
    QPlainTextEdit* memImage_ = nullptr;
    QLabel* lblSucceeded_ = nullptr;
    QLabel* lblSucceededCount_ = nullptr;
    QLabel* lblFailed_ = nullptr;
    QLabel* lblFailedCount_ = nullptr;
    QPushButton* btnProgram_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

} // namespace ir::batch
