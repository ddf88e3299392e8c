#include "library/forms/TextEditorDialog.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/WaitDialog.h"
#include "web/WebRequests.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

namespace ir::library::forms {

TextEditorDialog::TextEditorDialog(const web::WebState& web, QWidget* parent)
    : QDialog(parent), core_(web.core()) {
    setObjectName(QStringLiteral("frmTxtEditor"));
    setWindowTitle(QStringLiteral("Edit uploaded code"));
    textEdit = new QPlainTextEdit(this);
    textEdit->setObjectName(QStringLiteral("Memo1"));
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    saveButton = new QPushButton(QStringLiteral("Save"), panel);
    saveButton->setObjectName(QStringLiteral("Button1"));
    closeButton = new QPushButton(QStringLiteral("Close"), panel);
    closeButton->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textEdit, 1);
    layout->addWidget(panel);

    send = [&web](std::int64_t id, std::string& text) { return web::EditUploadInfo(web, id, text); };
    showMessage = [this](const QString& text) { ir::core::forms::informationBox(this, windowTitle(), text); };
    connect(saveButton, &QPushButton::clicked, this, &TextEditorDialog::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    core::forms::translateForm(this, core_);
    resize(560, 420);
}

void TextEditorDialog::setText(const QString& text) {
    textEdit->setPlainText(text);
}

bool TextEditorDialog::save() {
    std::string text = textEdit->toPlainText().toStdString();
    if (text.empty()) {
        showMessage(QStringLiteral("can not be empty!"));
        return false;
    }
    core::forms::showWaitMessage(core::GetLangMessage(core_, core::msg::kPleaseWait));
    bool ok = false;
    {
        // The request blocks; the GUI keeps painting while it runs.
        QEventLoop loop;
        std::jthread worker([&] {
            ok = send(uploadId, text);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    core::forms::hideWaitMessage();
    showMessage(ok ? QString::fromStdString(core::GetLangMessage(core_, core::msg::kSavedOnServer))
                   : QString::fromStdString(text));
    return ok;
}

void editUploadedText(const web::WebState& web, std::int64_t uploadId, const QString& text, QWidget* parent) {
    TextEditorDialog dialog(web, parent);
    dialog.uploadId = uploadId;
    dialog.setText(text);
    dialog.exec();
}

} // namespace ir::library::forms
