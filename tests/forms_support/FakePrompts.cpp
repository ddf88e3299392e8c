/*
 * Records user prompts in tests instead of showing them: each call appends what would have been
 * shown to shown. Answers, files and dialog callbacks come from front-first queues and fall back
 * to the standing value once a queue is empty. Tests queue responses before running the code and
 * read texts() or captioned() afterwards.
 */
#include "FakePrompts.h"

#include <QDialog>

namespace ir::fakes {

using core::forms::PromptAnswer;

std::vector<std::string> FakePrompts::texts(Kind kind) const {
    std::vector<std::string> out;
    for (const Shown& s : shown)
        if (s.kind == kind) out.push_back(s.text);
    return out;
}

std::vector<std::string> FakePrompts::captioned() const {
    std::vector<std::string> out;
    // Only Tell entries are listed, each as "caption: text".
    for (const Shown& s : shown)
        if (s.kind == Kind::Tell) out.push_back(s.caption + ": " + s.text);
    return out;
}

void FakePrompts::tell(const std::string& text, const std::string& caption, core::forms::MessageKind kind) {
    shown.push_back({Kind::Tell, text, caption, kind});
}

PromptAnswer FakePrompts::nextAnswer() {
    // Queued answers are used first in first out; once they run out, every call gets
    // standingAnswer.
    if (answers_.empty()) return standingAnswer;
    const PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

bool FakePrompts::askYesNo(const std::string& text, const std::string& caption) {
    shown.push_back({Kind::Question, text, caption});
    return nextAnswer() == PromptAnswer::Yes;
}

PromptAnswer FakePrompts::askYesNoCancel(const std::string& text, const std::string& caption) {
    // The final true marks the three-way question, which askYesNo records without.
    shown.push_back({Kind::Question, text, caption, core::forms::MessageKind::Information, true});
    return nextAnswer();
}

std::optional<std::filesystem::path> FakePrompts::chooseFile(const core::forms::FileRequest& request) {
    // The caption names the kind of request, with folder taking precedence over save and save over
    // open.
    shown.push_back({Kind::File, request.filter.toStdString(),
                     request.folder ? "folder"
                     : request.save ? "save"
                                    : "open"});
    if (files_.empty()) return standingFile;
    std::optional<std::filesystem::path> file = std::move(files_.front());
    files_.pop_front();
    return file;
}

bool FakePrompts::runDialog(QDialog& dialog) {
    shown.push_back({Kind::Dialog, dialog.objectName().toStdString(), {}});
    DialogAnswer a = standingDialog;
    if (!dialogs_.empty()) {
        a = std::move(dialogs_.front());
        dialogs_.pop_front();
    }
    // The callback receives the dialog and decides the result; an empty callback means the dialog
    // was refused.
    return a ? a(dialog) : false;
}

void FakePrompts::openAddress(const std::string& address) {
    shown.push_back({Kind::Address, address, {}});
}

} // namespace ir::fakes
