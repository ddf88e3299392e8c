/*
 * Builds the batch tool's window and drives it. showImage loads a handed image into
 * BatchProgramModel and fills in the facts, the hex dump and the counts. showFetchError shows why
 * there is no image and turns programming off. Each click of the program button runs one modal
 * transfer dialog with the held image, records the outcome in the model and redraws the counts.
 * The model holds the image and the tallies; the window only mirrors them.
 */
#include "batch/forms/BatchProgramWindow.h"

#include "device/transfer/TransferJob.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ir::batch {

namespace {

// Sets a widget's object name and returns the same widget, so each widget is created, named and
// stored in one line.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

BatchProgramWindow::BatchProgramWindow(
    device::DeviceLinkBridge& bridge, device::TransferState& transfer,
    std::function<device::TransferDialog::Hooks(const main::HandedImage&)> makeHooks, QWidget* parent)
    : QWidget(parent), bridge_(bridge), transfer_(transfer), makeHooks_(std::move(makeHooks)) {
    setObjectName(QStringLiteral("frmBatchProgram"));
    setWindowTitle(QStringLiteral("Batch Program"));
    lblImage_ = named(new QLabel(this), "lblImage");
    lblImage_->setWordWrap(true);
    // Stays hidden until showFetchError gives it text; showImage hides it again.
    lblImage_->hide();
    lblDeviceType_ = named(new QLabel(QStringLiteral("Device type:"), this), "lblDeviceType");
    lblDeviceTypeValue_ = named(new QLabel(this), "lblDeviceTypeValue");
    lblModelId_ = named(new QLabel(QStringLiteral("Model ID:"), this), "lblModelId");
    lblModelIdValue_ = named(new QLabel(this), "lblModelIdValue");
    lblImageSize_ = named(new QLabel(QStringLiteral("Image bytes:"), this), "lblImageSize");
    lblImageSizeValue_ = named(new QLabel(this), "lblImageSizeValue");
    memImage_ = named(new QPlainTextEdit(this), "memImage");
    memImage_->setReadOnly(true);
    memImage_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memImage_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblSucceeded_ = named(new QLabel(QStringLiteral("Programmed:"), this), "lblSucceeded");
    lblSucceededCount_ = named(new QLabel(QStringLiteral("0"), this), "lblSucceededCount");
    lblFailed_ = named(new QLabel(QStringLiteral("Failed:"), this), "lblFailed");
    lblFailedCount_ = named(new QLabel(QStringLiteral("0"), this), "lblFailedCount");
    btnProgram_ = named(new QPushButton(QStringLiteral("&Program next remote"), this), "btnProgram");
    btnClose_ = named(new QPushButton(QStringLiteral("&Close"), this), "btnClose");
    // Stays off until showImage holds an image that canProgram accepts.
    btnProgram_->setEnabled(false);

    auto* facts = new QGridLayout;
    facts->addWidget(lblDeviceType_, 0, 0);
    facts->addWidget(lblDeviceTypeValue_, 0, 1);
    facts->addWidget(lblModelId_, 0, 2);
    facts->addWidget(lblModelIdValue_, 0, 3);
    facts->addWidget(lblImageSize_, 0, 4);
    facts->addWidget(lblImageSizeValue_, 0, 5);
    // Column 6 takes the spare width, so the label pairs stay packed at the left.
    facts->setColumnStretch(6, 1);
    facts->setHorizontalSpacing(10);
    auto* counts = new QGridLayout;
    counts->addWidget(lblSucceeded_, 0, 0);
    counts->addWidget(lblSucceededCount_, 0, 1);
    counts->addWidget(lblFailed_, 1, 0);
    counts->addWidget(lblFailedCount_, 1, 1);
    counts->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnProgram_);
    buttons->addWidget(btnClose_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblImage_);
    column->addLayout(facts);
    // Stretch factor 1 gives the hex dump the height the other rows leave.
    column->addWidget(memImage_, 1);
    column->addLayout(counts);
    column->addLayout(buttons);

    connect(btnProgram_, &QPushButton::clicked, this, &BatchProgramWindow::programNext);
    connect(btnClose_, &QPushButton::clicked, this, &QWidget::close);
    resize(640, 460);
}

void BatchProgramWindow::showImage(const main::HandedImage& image) {
    model_.setImage(image);
    lblImage_->hide();
    lblDeviceTypeValue_->setText(QString::number(image.deviceType));
    // The model ID is shown as at least four upper-case hex digits, zero-padded: 0x1A3 shows as
    // 01A3.
    lblModelIdValue_->setText(QStringLiteral("%1").arg(image.modelId, 4, 16, QLatin1Char('0')).toUpper());
    lblImageSizeValue_->setText(QString::number(image.bytes.size()));
    memImage_->setPlainText(model_.imageDump());
    // An image without bytes leaves the button off.
    btnProgram_->setEnabled(model_.canProgram());
    showCounts();
}

void BatchProgramWindow::showFetchError(const QString& error) {
    lblImage_->setText(error);
    lblImage_->show();
    btnProgram_->setEnabled(false);
}

void BatchProgramWindow::programNext() {
    // programNext is public, so it checks for a usable image itself rather than relying on the
    // button state.
    if (!model_.canProgram()) return;
    // canProgram has just confirmed that the optional holds a value, so dereferencing it here is
    // allowed.
    const main::HandedImage& handed = *model_.image();
    // The caller's factory builds the hooks for this image. run() blocks until the modal dialog
    // closes.
    device::TransferDialog dialog(bridge_, transfer_, makeHooks_(handed), this);
    // The image bytes are copied into the device layer's byte array for the Program request.
    const device::TransferOutcome outcome =
        dialog.run({device::TransferOperation::Program,
                    device::ByteArray(handed.bytes.begin(), handed.bytes.end()),
                    {}});
    // A remote whose transfer failed counts as failed; one the user stopped, as neither.
    model_.recordResult(outcome.done, !outcome.done && !outcome.failed);
    // Counts are redrawn after every run, including a cancelled one, which leaves them unchanged.
    showCounts();
}

void BatchProgramWindow::showCounts() {
    lblSucceededCount_->setText(QString::number(model_.successes()));
    lblFailedCount_->setText(QString::number(model_.failures()));
}

} // namespace ir::batch
