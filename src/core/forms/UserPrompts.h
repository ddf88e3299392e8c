#pragma once
// What a window asks of and tells the user: messages, Yes/No(/Cancel) questions, a file or folder
// to open or save, a dialog run modally, a page opened in the browser. A window and the forms it owns share
// one; the program's is BoxPrompts (the message boxes of MessageBoxes.h), tests answer through a fake of
// their own.

#include "core/CoreState.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace ir::core::forms {

enum class PromptAnswer { Yes, No, Cancel };

// The box's icon: a notice or a failure.
enum class MessageKind { Information, Warning };

struct FileRequest {
    bool save = false;
    QString filter;        // Qt's name filter ("URC File (*.txt)")
    QString defaultSuffix; // added to a name typed without one; empty: none
    bool folder = false;   // a folder to open instead of a file; filter and suffix unused
};

class UserPrompts {
  public:
    virtual ~UserPrompts() = default;
    // A message with OK; a fixed English caption ("Error", "Infomation"...) is shown in the
    // current language.
    virtual void tell(const std::string& text, const std::string& caption,
                      MessageKind kind = MessageKind::Information) = 0;
    // True for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
    virtual PromptAnswer askYesNoCancel(const std::string& text, const std::string& caption) = 0;
    // nullopt when the user cancels.
    virtual std::optional<std::filesystem::path> chooseFile(const FileRequest& request) = 0;
    // Shows dialog modally; true when accepted.
    virtual bool runDialog(QDialog& dialog) = 0;
    // Opens a web address or a local page in the user's browser.
    virtual void openAddress(const std::string& address) = 0;
};

// The program's prompts: message boxes and file dialogs over parent.
class BoxPrompts : public UserPrompts {
  public:
    BoxPrompts(const CoreState& core, QWidget* parent) : core_(core), parent_(parent) {}
    void tell(const std::string& text, const std::string& caption, MessageKind kind) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    PromptAnswer askYesNoCancel(const std::string& text, const std::string& caption) override;
    std::optional<std::filesystem::path> chooseFile(const FileRequest& request) override;
    bool runDialog(QDialog& dialog) override;
    void openAddress(const std::string& address) override;

    // The top modal dialog when one is up, else the window the prompts were made for.
    QWidget* boxParent() const;

  private:
    const CoreState& core_;
    QWidget* parent_;
};

} // namespace ir::core::forms
