#pragma once
// The device text of a code the user uploaded, edited and sent back to the web service. The send
// runs off the GUI thread while the wait window shows; the editor stays open either way.

#include "core/CoreState.h"
#include "core/forms/UserPrompts.h"
#include "web/WebState.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace ir::library::forms {

class TextEditorDialog : public QDialog {
    Q_OBJECT
  public:
    // Sends the text for the upload id; true on success, otherwise text holds the error.
    using Sender = std::function<bool(std::int64_t id, std::string& text)>;

    // Saves through web's service; its core settings translate the dialog.
    explicit TextEditorDialog(const web::WebState& web, QWidget* parent = nullptr);

    std::int64_t uploadId = 0;

    void setText(const QString& text);
    // The web client's EditUploadInfo unless replaced (tests without the service).
    void setSender(Sender send) { send_ = std::move(send); }
    // The outcome of a save is a box of the dialog's own, over it; or told to prompts when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

    bool save();

  private:
    QPlainTextEdit* textEdit_;
    QPushButton* saveButton_;  // "Save"
    QPushButton* closeButton_; // "Close"

    const core::CoreState& core_;
    core::forms::BoxPrompts ownPrompts_;
    core::forms::UserPrompts* prompts_ = &ownPrompts_;
    Sender send_;

    void tell(const std::string& text);
};

// Opens the editor modally on text for the upload id, run through the window's prompts.
void editUploadedText(const web::WebState& web, std::int64_t uploadId, const QString& text,
                      core::forms::UserPrompts& prompts, QWidget* parent = nullptr);

} // namespace ir::library::forms
