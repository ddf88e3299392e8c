/*
 * Modal progress dialog around one UpdateModel run, with its gauge hidden. A single-shot timer,
 * started when the dialog shows, builds the run's setup from web a second later and starts the
 * model. The model's closeRequested accepts the dialog, and Abort closes it with 3.
 */
#include "web/forms/UpdateDialog.h"

#include "core/forms/FormTranslator.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace ir::web::forms {

UpdateDialog::UpdateDialog(const WebState& web, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      web_(web), core_(web.core()) {
    setObjectName("frmUpdate");
    setWindowTitle("Update data");
    setModal(true);

    statusFrame_ = new QFrame(this);
    statusFrame_->setObjectName("Bevel1");
    statusFrame_->setFrameShape(QFrame::StyledPanel);
    statusLabel_ = new QLabel("Please wait...", statusFrame_);
    statusLabel_->setObjectName("Label1");
    statusLabel_->setWordWrap(true);
    progressBar_ = new QProgressBar(statusFrame_);
    progressBar_->setObjectName("Gauge_process");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->hide();
    auto* inner = new QVBoxLayout(statusFrame_);
    inner->addWidget(statusLabel_);
    inner->addWidget(progressBar_);

    abortButton_ = new QPushButton("&Abort", this);
    abortButton_->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusFrame_);
    layout->addWidget(abortButton_, 0, Qt::AlignRight);
    resize(380, 120);
    // This comes after resize so that rect() already has the 380 by 120 size and the dialog's
    // centre lands on the centre of the primary screen's free area. Without a primary screen the
    // position is left to Qt.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    startDelay_ = new QTimer(this);
    startDelay_->setObjectName("Timer1");
    startDelay_->setInterval(1000);
    startDelay_->setSingleShot(true);

    ir::core::forms::translateForm(this, core_);

    model_ = new UpdateModel(this);
    connect(startDelay_, &QTimer::timeout, this, &UpdateDialog::startRun);
    connect(abortButton_, &QPushButton::clicked, this, &UpdateDialog::abortRun);
    connect(model_, &UpdateModel::statusChanged, statusLabel_, &QLabel::setText);
    connect(model_, &UpdateModel::progressChanged, this, &UpdateDialog::showProgress);
    connect(model_, &UpdateModel::finished, this, &UpdateDialog::runFinished);
    // accept() closes the dialog with QDialog::Accepted, which is 1.
    connect(model_, &UpdateModel::closeRequested, this, &QDialog::accept);
}

UpdateDialog::~UpdateDialog() {
    startDelay_->stop();
    model_->stop();
}

void UpdateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!startDelay_->isActive()) startDelay_->start();
}

void UpdateDialog::startRun() {
    startDelay_->stop();
    UpdateDownloadThread::Setup setup = UpdateDownloadThread::SetupOfRun(web_);
    // A key given through setPublicKey replaces the setup's key, but only if it was set before the
    // timer fired.
    if (publicKeyPem_) setup.PublicKeyPem = *publicKeyPem_;
    model_->start(std::move(setup));
}

void UpdateDialog::abortRun() {
    model_->requestAbort();
    // The dialog closes with 3 right after the request and does not wait for the run to end.
    done(kResultAbort);
}

void UpdateDialog::reject() {
    // Escape works as the button does, while it is there.
    if (abortButton_->isVisible()) abortRun();
}

void UpdateDialog::runFinished(bool success) {
    // Success only hides the button, and closing waits for the model's closeRequested. On failure
    // the dialog stays open, and the recaptioned button closes it with 3 through abortRun.
    if (success)
        abortButton_->hide();
    else
        abortButton_->setText(UpdateModel::failedButtonCaption(core_));
}

void UpdateDialog::showProgress(qint64 currentBytes, qint64 totalBytes) {
    // Values below 0 become 0 and values above INT_MAX become INT_MAX, because QProgressBar takes
    // an int. The hidden bar still follows the transfer.
    const auto clamp = [](qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, INT_MAX)); };
    if (totalBytes > 0 && clamp(totalBytes) != progressBar_->maximum())
        progressBar_->setMaximum(clamp(totalBytes));
    progressBar_->setValue(std::min(clamp(currentBytes), progressBar_->maximum()));
}

} // namespace ir::web::forms
