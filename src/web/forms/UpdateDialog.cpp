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

    statusFrame = new QFrame(this);
    statusFrame->setObjectName("Bevel1");
    statusFrame->setFrameShape(QFrame::StyledPanel);
    statusLabel = new QLabel("Please wait...", statusFrame);
    statusLabel->setObjectName("Label1");
    statusLabel->setWordWrap(true);
    progressBar = new QProgressBar(statusFrame);
    progressBar->setObjectName("Gauge_process");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->hide();
    auto* inner = new QVBoxLayout(statusFrame);
    inner->addWidget(statusLabel);
    inner->addWidget(progressBar);

    abortButton = new QPushButton("&Abort", this);
    abortButton->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusFrame);
    layout->addWidget(abortButton, 0, Qt::AlignRight);
    resize(380, 120);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    startDelay = new QTimer(this);
    startDelay->setObjectName("Timer1");
    startDelay->setInterval(1000);
    startDelay->setSingleShot(true);

    ir::core::forms::translateForm(this, core_);

    model_ = new UpdateModel(this);
    connect(startDelay, &QTimer::timeout, this, &UpdateDialog::startRun);
    connect(abortButton, &QPushButton::clicked, this, &UpdateDialog::abortRun);
    connect(model_, &UpdateModel::statusChanged, statusLabel, &QLabel::setText);
    connect(model_, &UpdateModel::progressChanged, this, &UpdateDialog::showProgress);
    connect(model_, &UpdateModel::finished, this, &UpdateDialog::runFinished);
    connect(model_, &UpdateModel::closeRequested, this, &QDialog::accept);
}

UpdateDialog::~UpdateDialog() {
    startDelay->stop();
    model_->stop();
}

void UpdateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!startDelay->isActive()) startDelay->start();
}

void UpdateDialog::startRun() {
    startDelay->stop();
    UpdateDownloadThread::Setup setup = UpdateDownloadThread::SetupOfRun(web_);
    if (publicKeyPem_) setup.PublicKeyPem = *publicKeyPem_;
    model_->start(std::move(setup));
}

void UpdateDialog::abortRun() {
    model_->requestAbort();
    done(kResultAbort);
}

void UpdateDialog::reject() {
    // Escape works as the button does, while it is there.
    if (abortButton->isVisible()) abortRun();
}

void UpdateDialog::runFinished(bool success) {
    if (success)
        abortButton->hide();
    else
        abortButton->setText(UpdateModel::failedButtonCaption(core_));
}

void UpdateDialog::showProgress(qint64 currentBytes, qint64 totalBytes) {
    const auto clamp = [](qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, INT_MAX)); };
    if (totalBytes > 0 && clamp(totalBytes) != progressBar->maximum())
        progressBar->setMaximum(clamp(totalBytes));
    progressBar->setValue(std::min(clamp(currentBytes), progressBar->maximum()));
}

} // namespace ir::web::forms
