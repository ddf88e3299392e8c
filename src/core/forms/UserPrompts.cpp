#include "core/forms/UserPrompts.h"

#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QUrl>

namespace ir::core::forms {

QWidget* BoxPrompts::boxParent() const {
    // A box asked for while a dialog is up (the code chooser, an editor) belongs over that
    // dialog, where the user is looking, not over the window behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return parent_;
}

void BoxPrompts::tell(const std::string& text, const std::string& caption, MessageKind kind) {
    if (kind == MessageKind::Warning)
        warningBox(boxParent(), boxCaption(core_, caption), toQString(text));
    else
        informationBox(boxParent(), boxCaption(core_, caption), toQString(text));
}

bool BoxPrompts::askYesNo(const std::string& text, const std::string& caption) {
    return questionBox(boxParent(), toQString(caption), toQString(text),
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

PromptAnswer BoxPrompts::askYesNoCancel(const std::string& text, const std::string& caption) {
    const QMessageBox::StandardButton button =
        questionBox(boxParent(), toQString(caption), toQString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return button == QMessageBox::Yes  ? PromptAnswer::Yes
           : button == QMessageBox::No ? PromptAnswer::No
                                       : PromptAnswer::Cancel;
}

std::optional<std::filesystem::path> BoxPrompts::chooseFile(const FileRequest& request) {
    QFileDialog dialog(boxParent());
    if (request.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setNameFilter(request.filter);
        if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
        // The save dialog asks before overwriting (the default of QFileDialog).
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(toStdString(dialog.selectedFiles().front()));
}

bool BoxPrompts::runDialog(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

void BoxPrompts::openAddress(const std::string& address) {
    const QString text = toQString(address);
    // A path on this machine opens as a file; anything else is taken as a web address.
    const QUrl url = QUrl::fromUserInput(text);
    QDesktopServices::openUrl(url);
}

} // namespace ir::core::forms
