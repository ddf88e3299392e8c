#pragma once
// The device text of a code the user uploaded, edited and sent back to the web service. The send
// runs off the GUI thread while the wait window shows; the editor stays open either way.

#include "core/CoreState.h"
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

    QPlainTextEdit* textEdit;
    QPushButton* saveButton;  // "Save"
    QPushButton* closeButton; // "Close"
    std::int64_t uploadId = 0;

    void setText(const QString& text);
    // The web client's EditUploadInfo unless replaced (tests).
    Sender send;
    std::function<void(const QString& text)> showMessage;

    bool save();

  private:
    const core::CoreState& core_;
};

// Opens the editor modally on text for the upload id.
void editUploadedText(const web::WebState& web, std::int64_t uploadId, const QString& text,
                      QWidget* parent = nullptr);

} // namespace ir::library::forms
