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
    lblImage = named(new QLabel(this), "lblImage");
    lblImage->setWordWrap(true);
    lblImage->hide();
    lblDeviceType = named(new QLabel(QStringLiteral("Device type:"), this), "lblDeviceType");
    lblDeviceTypeValue = named(new QLabel(this), "lblDeviceTypeValue");
    lblModelId = named(new QLabel(QStringLiteral("Model ID:"), this), "lblModelId");
    lblModelIdValue = named(new QLabel(this), "lblModelIdValue");
    lblImageSize = named(new QLabel(QStringLiteral("Image bytes:"), this), "lblImageSize");
    lblImageSizeValue = named(new QLabel(this), "lblImageSizeValue");
    memImage = named(new QPlainTextEdit(this), "memImage");
    memImage->setReadOnly(true);
    memImage->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memImage->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblSucceeded = named(new QLabel(QStringLiteral("Programmed:"), this), "lblSucceeded");
    lblSucceededCount = named(new QLabel(QStringLiteral("0"), this), "lblSucceededCount");
    lblFailed = named(new QLabel(QStringLiteral("Failed:"), this), "lblFailed");
    lblFailedCount = named(new QLabel(QStringLiteral("0"), this), "lblFailedCount");
    btnProgram = named(new QPushButton(QStringLiteral("&Program next remote"), this), "btnProgram");
    btnClose = named(new QPushButton(QStringLiteral("&Close"), this), "btnClose");
    btnProgram->setEnabled(false);

    auto* facts = new QGridLayout;
    facts->addWidget(lblDeviceType, 0, 0);
    facts->addWidget(lblDeviceTypeValue, 0, 1);
    facts->addWidget(lblModelId, 0, 2);
    facts->addWidget(lblModelIdValue, 0, 3);
    facts->addWidget(lblImageSize, 0, 4);
    facts->addWidget(lblImageSizeValue, 0, 5);
    facts->setColumnStretch(6, 1);
    facts->setHorizontalSpacing(10);
    auto* counts = new QGridLayout;
    counts->addWidget(lblSucceeded, 0, 0);
    counts->addWidget(lblSucceededCount, 0, 1);
    counts->addWidget(lblFailed, 1, 0);
    counts->addWidget(lblFailedCount, 1, 1);
    counts->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnProgram);
    buttons->addWidget(btnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblImage);
    column->addLayout(facts);
    column->addWidget(memImage, 1);
    column->addLayout(counts);
    column->addLayout(buttons);

    connect(btnProgram, &QPushButton::clicked, this, &BatchProgramWindow::programNext);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    resize(640, 460);
}

void BatchProgramWindow::showImage(const main::HandedImage& image) {
    model_.setImage(image);
    lblImage->hide();
    lblDeviceTypeValue->setText(QString::number(image.deviceType));
    lblModelIdValue->setText(QStringLiteral("%1").arg(image.modelId, 4, 16, QLatin1Char('0')).toUpper());
    lblImageSizeValue->setText(QString::number(image.bytes.size()));
    memImage->setPlainText(model_.imageDump());
    btnProgram->setEnabled(model_.canProgram());
    showCounts();
}

void BatchProgramWindow::showFetchError(const QString& error) {
    lblImage->setText(error);
    lblImage->show();
    btnProgram->setEnabled(false);
}

void BatchProgramWindow::programNext() {
    if (!model_.canProgram()) return;
    const main::HandedImage& handed = *model_.image();
    device::TransferDialog dialog(bridge_, transfer_, makeHooks_(handed), this);
    device::TransferRequest request{
        device::TransferOperation::Program, device::ByteArray(handed.bytes.begin(), handed.bytes.end()), {}};
    bool accepted = false;
    bool cancelled = false;
    if (runner_) {
        dialog.setRequest(std::move(request));
        std::tie(accepted, cancelled) = runner_(dialog);
    } else {
        const device::TransferOutcome outcome = dialog.run(std::move(request));
        accepted = outcome.done;
        // A remote whose transfer failed counts as failed; one the user stopped, as neither.
        cancelled = !accepted && !outcome.failed;
    }
    model_.recordResult(accepted, cancelled);
    showCounts();
}

void BatchProgramWindow::showCounts() {
    lblSucceededCount->setText(QString::number(model_.successes()));
    lblFailedCount->setText(QString::number(model_.failures()));
}

} // namespace ir::batch
