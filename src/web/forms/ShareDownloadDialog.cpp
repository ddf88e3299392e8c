#include "web/forms/ShareDownloadDialog.h"

#include "core/forms/FormTranslator.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace ir::web::forms {

ShareDownloadDialog::ShareDownloadDialog(WebState& web, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      core_(web.core()) {
    setObjectName("frmDownShare");
    setWindowTitle("Downloading share database");
    setModal(true);

    statusFrame = new QFrame(this);
    statusFrame->setObjectName("Bevel1");
    statusFrame->setFrameShape(QFrame::StyledPanel);
    statusLabel = new QLabel("Please wait...", statusFrame);
    statusLabel->setObjectName("labStatus");
    statusLabel->setWordWrap(true);
    tipsLabel = new QLabel(statusFrame);
    tipsLabel->setObjectName("labTips");
    tipsLabel->hide();
    progressBar = new QProgressBar(statusFrame);
    progressBar->setObjectName("Gauge_process");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    auto* inner = new QVBoxLayout(statusFrame);
    inner->addWidget(statusLabel);
    inner->addWidget(progressBar);
    inner->addWidget(tipsLabel);

    abortButton = new QPushButton("&Abort", this);
    abortButton->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusFrame);
    layout->addWidget(abortButton, 0, Qt::AlignRight);
    resize(380, 140);

    startDelay = new QTimer(this);
    startDelay->setObjectName("Timer1");
    startDelay->setInterval(1000);
    startDelay->setSingleShot(true);

    ir::core::forms::translateForm(this, core_);

    model_ = new DownShareModel(web, this);
    statusLabel->setText(model_->initialStatus());
    connect(startDelay, &QTimer::timeout, this, &ShareDownloadDialog::startRun);
    connect(abortButton, &QPushButton::clicked, this, &ShareDownloadDialog::abortRun);
    connect(model_, &DownShareModel::statusChanged, statusLabel, &QLabel::setText);
    connect(model_, &DownShareModel::progressChanged, this, &ShareDownloadDialog::showProgress);
    connect(model_, &DownShareModel::finished, this, &ShareDownloadDialog::runFinished);
}

ShareDownloadDialog::~ShareDownloadDialog() {
    // The run ends with the dialog, and what it read is put in place.
    startDelay->stop();
    model_->stop();
}

void ShareDownloadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!startDelay->isActive()) startDelay->start();
}

void ShareDownloadDialog::startRun() {
    startDelay->stop();
    model_->start(listMode);
}

void ShareDownloadDialog::abortRun() {
    model_->abort();
    done(kResultAbort);
}

void ShareDownloadDialog::reject() {
    // Escape works as the button does, while it is there.
    if (abortButton->isVisible()) abortRun();
}

void ShareDownloadDialog::runFinished(bool success) {
    if (success) {
        abortButton->hide();
        done(kResultOk);
    } else {
        abortButton->setText(model_->failedButtonCaption());
    }
}

void ShareDownloadDialog::showProgress(qint64 doneBytes, qint64 totalBytes) {
    const auto clamp = [](qint64 v) {
        return static_cast<int>(std::min<qint64>(std::max<qint64>(v, 0), INT_MAX));
    };
    if (totalBytes > 0 && clamp(totalBytes) != progressBar->maximum())
        progressBar->setMaximum(clamp(totalBytes));
    progressBar->setValue(std::min(clamp(doneBytes), progressBar->maximum()));
}

} // namespace ir::web::forms
