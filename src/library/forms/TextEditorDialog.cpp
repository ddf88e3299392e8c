/*
 * Edits an uploaded code's text and saves it through the send_ function, which by default calls
 * the web client's EditUploadInfo for uploadId. save runs the request on a worker thread while a
 * local event loop keeps the GUI painting. Each outcome is reported through prompts_, which starts
 * as the dialog's own box prompts.
 */
#include "library/forms/TextEditorDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "core/forms/WaitDialog.h"
#include "web/WebRequests.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

namespace ir::library::forms {

TextEditorDialog::TextEditorDialog(const web::WebState& web, QWidget* parent)
    : QDialog(parent), core_(web.core()), ownPrompts_(web.core(), this) {
    setObjectName(QStringLiteral("frmTxtEditor"));
    setWindowTitle(QStringLiteral("Edit uploaded code"));
    textEdit_ = new QPlainTextEdit(this);
    textEdit_->setObjectName(QStringLiteral("Memo1"));
    textEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    saveButton_ = new QPushButton(QStringLiteral("Save"), panel);
    saveButton_->setObjectName(QStringLiteral("Button1"));
    closeButton_ = new QPushButton(QStringLiteral("Close"), panel);
    closeButton_->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textEdit_, 1);
    layout->addWidget(panel);

    // web is captured by reference, so it has to outlive the dialog or any save made through it.
    send_ = [&web](std::int64_t id, std::string& text) { return web::EditUploadInfo(web, id, text); };
    connect(saveButton_, &QPushButton::clicked, this, &TextEditorDialog::save);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    core::forms::translateForm(this, core_);
    resize(560, 420);
}

void TextEditorDialog::tell(const std::string& text) {
    prompts_->tell(text, core::forms::toStdString(windowTitle()), core::forms::MessageKind::Information);
}

void TextEditorDialog::setText(const QString& text) {
    textEdit_->setPlainText(text);
}

bool TextEditorDialog::save() {
    std::string text = textEdit_->toPlainText().toStdString();
    // Empty text is refused before the wait message or any request.
    if (text.empty()) {
        tell("can not be empty!");
        return false;
    }
    core::forms::showWaitMessage(core::GetLangMessage(core_, core::msg::kPleaseWait));
    bool ok = false;
    {
        // The request blocks; the GUI keeps painting while it runs.
        QEventLoop loop;
        // The worker captures ok, text and loop by reference. It is declared after loop, so its
        // destructor joins the thread before loop is destroyed.
        std::jthread worker([&] {
            ok = send_(uploadId, text);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // User input is held back while the request runs, so Save and Close can't be pressed again
        // until the send returns.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    core::forms::hideWaitMessage();
    // On failure the sender has put the error into text, and that is what the box shows; the
    // dialog stays open in both cases.
    tell(ok ? core::GetLangMessage(core_, core::msg::kSavedOnServer) : text);
    return ok;
}

void editUploadedText(const web::WebState& web, std::int64_t uploadId, const QString& text,
                      core::forms::UserPrompts& prompts, QWidget* parent) {
    TextEditorDialog dialog(web, parent);
    dialog.uploadId = uploadId;
    dialog.setText(text);
    prompts.runDialog(dialog);
}

} // namespace ir::library::forms
