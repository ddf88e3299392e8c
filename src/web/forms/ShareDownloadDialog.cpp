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

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::StyledPanel);
    labStatus = new QLabel("Please wait...", Bevel1);
    labStatus->setObjectName("labStatus");
    labStatus->setWordWrap(true);
    labTips = new QLabel(Bevel1);
    labTips->setObjectName("labTips");
    labTips->hide();
    Gauge_process = new QProgressBar(Bevel1);
    Gauge_process->setObjectName("Gauge_process");
    Gauge_process->setRange(0, 100);
    Gauge_process->setValue(0);
    auto* inner = new QVBoxLayout(Bevel1);
    inner->addWidget(labStatus);
    inner->addWidget(Gauge_process);
    inner->addWidget(labTips);

    BitBtn1 = new QPushButton("&Abort", this);
    BitBtn1->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    resize(380, 140);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);

    ir::core::forms::translateForm(this, core_);

    model_ = new DownShareModel(web, this);
    labStatus->setText(model_->initialStatus());
    connect(Timer1, &QTimer::timeout, this, &ShareDownloadDialog::Timer1Timer);
    connect(BitBtn1, &QPushButton::clicked, this, &ShareDownloadDialog::BitBtn1Click);
    connect(model_, &DownShareModel::statusChanged, labStatus, &QLabel::setText);
    connect(model_, &DownShareModel::progressChanged, this, &ShareDownloadDialog::ShowProgress);
    connect(model_, &DownShareModel::finished, this, &ShareDownloadDialog::RunFinished);
}

ShareDownloadDialog::~ShareDownloadDialog() {
    // The run ends with the dialog, and what it read is put in place.
    Timer1->stop();
    model_->stop();
}

void ShareDownloadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Timer1->isActive()) Timer1->start();
}

void ShareDownloadDialog::Timer1Timer() {
    Timer1->stop();
    model_->start(ListMode);
}

void ShareDownloadDialog::BitBtn1Click() {
    model_->abort();
    done(kResultAbort);
}

void ShareDownloadDialog::reject() {
    // Escape works as the button does, while it is there.
    if (BitBtn1->isVisible()) BitBtn1Click();
}

void ShareDownloadDialog::RunFinished(bool success) {
    if (success) {
        BitBtn1->hide();
        done(kResultOk);
    } else {
        BitBtn1->setText(model_->failedButtonCaption());
    }
}

void ShareDownloadDialog::ShowProgress(qint64 doneBytes, qint64 totalBytes) {
    const auto clamp = [](qint64 v) {
        return static_cast<int>(std::min<qint64>(std::max<qint64>(v, 0), INT_MAX));
    };
    if (totalBytes > 0 && clamp(totalBytes) != Gauge_process->maximum())
        Gauge_process->setMaximum(clamp(totalBytes));
    Gauge_process->setValue(std::min(clamp(doneBytes), Gauge_process->maximum()));
}

} // namespace ir::web::forms
