#pragma once
// The modal dialog "Update data": a status line while one update run (UpdateModel) brings the
// program folder up to date. The run starts one second after the dialog shows; the dialog closes
// by itself when every file came through, and otherwise stays open on the status with its button
// captioned "Close" (language text 42). The caller reads updateResult() once it has closed.

#include "core/CoreState.h"
#include "web/UpdateModel.h"

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ir::web::forms {

class UpdateDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kResultAbort = 3;

    // The run is set up from web; its core settings translate the dialog.
    explicit UpdateDialog(const WebState& web, QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // The key the update list must be signed with, instead of the release key.
    void setPublicKey(std::string publicKeyPem) { publicKeyPem_ = std::move(publicKeyPem); }

    // 0 nothing to do, 2 the updater program must run (UpdateModel).
    std::int32_t updateResult() const { return model_->UpdateResult(); }
    bool abortRequested() const { return model_->AbortRequested(); }

    UpdateModel* model() const { return model_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    QFrame* statusFrame_;
    QLabel* statusLabel_;       // status
    QProgressBar* progressBar_; // follows the transfer, never shown
    QPushButton* abortButton_;  // "&Abort"
    QTimer* startDelay_;        // starts the run once the dialog shows

    std::optional<std::string> publicKeyPem_;
    const WebState& web_;
    const ir::core::CoreState& core_;
    void startRun();
    void abortRun();
    void runFinished(bool success);
    void showProgress(qint64 currentBytes, qint64 totalBytes);

    UpdateModel* model_ = nullptr;
};

} // namespace ir::web::forms
