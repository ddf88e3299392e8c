#pragma once
// The modal dialog "Downloading share database": a status line and a gauge while one refresh of
// the shared-code lists runs (DownShareModel). The caller sets ListMode before exec(); the result
// is 1 (OK) when the run succeeded and 3 (Abort) when the user closed it with its Abort button.

#include "core/CoreState.h"
#include "web/DownShareModel.h"

#include <QDialog>
#include <cstdint>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ir::web::forms {

class ShareDownloadDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultAbort = 3;

    // The run reads and fills web; its core settings translate the dialog.
    explicit ShareDownloadDialog(WebState& web, QWidget* parent = nullptr);
    ~ShareDownloadDialog() override;

    // 0 = owner list with download counts, news and database files; 1 = public list.
    std::uint8_t listMode = 0;

    DownShareModel* model() const { return model_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    QLabel* statusLabel_;
    QProgressBar* progressBar_;
    QPushButton* abortButton_; // "&Abort"
    QTimer* startDelay_;       // starts the run once the dialog shows
    QFrame* statusFrame_;
    QLabel* tipsLabel_; // not used

    const ir::core::CoreState& core_;
    void startRun();
    void abortRun();
    void runFinished(bool success);
    void showProgress(qint64 doneBytes, qint64 totalBytes);

    DownShareModel* model_ = nullptr;
};

} // namespace ir::web::forms
