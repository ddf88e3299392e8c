/*
 * Modal progress dialog around one DownShareModel run. A single-shot timer, started when the
 * dialog shows, launches the run a second later with the caller's listMode, and the model's
 * signals drive the status line, the gauge and the closing. Success closes the dialog with 1;
 * failure leaves it open with the model's failed caption on the button.
 */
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

    statusFrame_ = new QFrame(this);
    statusFrame_->setObjectName("Bevel1");
    statusFrame_->setFrameShape(QFrame::StyledPanel);
    statusLabel_ = new QLabel("Please wait...", statusFrame_);
    statusLabel_->setObjectName("labStatus");
    statusLabel_->setWordWrap(true);
    tipsLabel_ = new QLabel(statusFrame_);
    tipsLabel_->setObjectName("labTips");
    tipsLabel_->hide();
    progressBar_ = new QProgressBar(statusFrame_);
    progressBar_->setObjectName("Gauge_process");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    auto* inner = new QVBoxLayout(statusFrame_);
    inner->addWidget(statusLabel_);
    inner->addWidget(progressBar_);
    inner->addWidget(tipsLabel_);

    abortButton_ = new QPushButton("&Abort", this);
    abortButton_->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusFrame_);
    layout->addWidget(abortButton_, 0, Qt::AlignRight);
    resize(380, 140);

    startDelay_ = new QTimer(this);
    startDelay_->setObjectName("Timer1");
    startDelay_->setInterval(1000);
    startDelay_->setSingleShot(true);

    // Translation runs once every widget exists and before the model's initial status is set, so
    // that status replaces the translated "Please wait..." text.
    ir::core::forms::translateForm(this, core_);

    model_ = new DownShareModel(web, this);
    statusLabel_->setText(model_->initialStatus());
    connect(startDelay_, &QTimer::timeout, this, &ShareDownloadDialog::startRun);
    connect(abortButton_, &QPushButton::clicked, this, &ShareDownloadDialog::abortRun);
    connect(model_, &DownShareModel::statusChanged, statusLabel_, &QLabel::setText);
    connect(model_, &DownShareModel::progressChanged, this, &ShareDownloadDialog::showProgress);
    connect(model_, &DownShareModel::finished, this, &ShareDownloadDialog::runFinished);
}

ShareDownloadDialog::~ShareDownloadDialog() {
    // The run ends with the dialog, and what it read is put in place.
    startDelay_->stop();
    model_->stop();
}

void ShareDownloadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The check stops a repeated show, while the delay is still pending, from pushing the start
    // back.
    if (!startDelay_->isActive()) startDelay_->start();
}

void ShareDownloadDialog::startRun() {
    startDelay_->stop();
    // listMode is read here, when the run starts, so a value set before exec() takes effect.
    model_->start(listMode);
}

void ShareDownloadDialog::abortRun() {
    model_->abort();
    done(kResultAbort);
}

void ShareDownloadDialog::reject() {
    // Escape works as the button does, while it is there.
    if (abortButton_->isVisible()) abortRun();
}

void ShareDownloadDialog::runFinished(bool success) {
    if (success) {
        abortButton_->hide();
        done(kResultOk);
    } else {
        abortButton_->setText(model_->failedButtonCaption());
    }
}

void ShareDownloadDialog::showProgress(qint64 doneBytes, qint64 totalBytes) {
    const auto clamp = [](qint64 v) {
        // QProgressBar takes an int: negative values become 0, and 5,000,000,000 becomes
        // 2147483647.
        return static_cast<int>(std::min<qint64>(std::max<qint64>(v, 0), INT_MAX));
    };
    // A total of 0 or less keeps the previous maximum, which is 100 at first, and the value is
    // capped at that maximum: 150 bytes of such a run show 100.
    if (totalBytes > 0 && clamp(totalBytes) != progressBar_->maximum())
        progressBar_->setMaximum(clamp(totalBytes));
    progressBar_->setValue(std::min(clamp(doneBytes), progressBar_->maximum()));
}

} // namespace ir::web::forms
