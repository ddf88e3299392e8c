#pragma once
// The one stand-in for a window's prompts in tests: everything shown is recorded in order, and
// each question, file dialog or dialog run takes the next answer queued for its kind, or the
// standing answer when none is queued.

#include "core/forms/UserPrompts.h"

#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ir::fakes {

class FakePrompts : public core::forms::UserPrompts {
  public:
    enum class Kind { Tell, Question, File, Dialog, Address };
    struct Shown {
        Kind kind;
        std::string text;    // a dialog's objectName, a file request's filter
        std::string caption; // "save" / "open" / "folder" for a file request
        core::forms::MessageKind messageKind = core::forms::MessageKind::Information;
        bool withCancel = false; // a question with Cancel besides Yes and No
    };
    using DialogAnswer = std::function<bool(QDialog& dialog)>;

    // Queued answers, taken in order.
    void answer(core::forms::PromptAnswer a) { answers_.push_back(a); }
    void answerFile(std::optional<std::filesystem::path> file) { files_.push_back(std::move(file)); }
    void answerDialog(DialogAnswer a) { dialogs_.push_back(std::move(a)); }

    // What is answered when nothing is queued: No, cancelled, and a dialog closed unaccepted.
    core::forms::PromptAnswer standingAnswer = core::forms::PromptAnswer::No;
    std::optional<std::filesystem::path> standingFile;
    DialogAnswer standingDialog;

    // Everything shown, in order.
    std::vector<Shown> shown;
    // The texts of what was shown of one kind.
    std::vector<std::string> texts(Kind kind) const;
    std::vector<std::string> messages() const { return texts(Kind::Tell); }
    std::vector<std::string> questions() const { return texts(Kind::Question); }
    // "caption: text" of every message.
    std::vector<std::string> captioned() const;
    void clear() { shown.clear(); }

    void tell(const std::string& text, const std::string& caption, core::forms::MessageKind kind) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    core::forms::PromptAnswer askYesNoCancel(const std::string& text, const std::string& caption) override;
    std::optional<std::filesystem::path> chooseFile(const core::forms::FileRequest& request) override;
    bool runDialog(QDialog& dialog) override;
    void openAddress(const std::string& address) override;
    std::vector<std::string> addresses() const { return texts(Kind::Address); }

  private:
    core::forms::PromptAnswer nextAnswer();

    std::deque<core::forms::PromptAnswer> answers_;
    std::deque<std::optional<std::filesystem::path>> files_;
    std::deque<DialogAnswer> dialogs_;
};

} // namespace ir::fakes
