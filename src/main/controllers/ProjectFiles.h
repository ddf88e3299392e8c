#pragma once
// The main window's project files and history: a project saved and opened, the history saved
// after a Program (on its own thread) and an entry of it opened, and the save closing may ask
// for. An entry or file made for another model goes through ModelSwitch first.

#include "core/History.h"

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace ir::app {
class AppContext;
}
namespace ir::core {
class HistorySaveThread;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::controllers {

class MainWindowView;
class ModelSwitch;

class ProjectFiles : public QObject {
    Q_OBJECT
  public:
    ProjectFiles(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
                 ModelSwitch& models, QObject* parent = nullptr);
    ~ProjectFiles() override;

    // File > Save project file: refused without assigned keys; a file is asked for.
    void saveProject();
    // File > Open project file, after the question before the slots are replaced.
    void openProject();
    // Closing with changes a Save would keep: Yes saves (false when not saved), No closes, Cancel
    // stays. True = the window may close.
    bool confirmClose();

    // The history file of the link family in use, and what its menu lists.
    std::filesystem::path historyFile() const;
    std::vector<core::HistoryMenuItem> historyMenu() const;
    void openHistoryEntry(std::int32_t entry);
    // After a Program: the project's entry written on the save thread; its end comes back queued.
    void startHistorySave();
    // Waits for a history save still running and hands on its outcome.
    void waitForHistorySave();
    // Waits for a history save still running without handing on its outcome (shutdown).
    void finishHistorySave();
    // The last history save's outcome; nullopt while none has ended.
    std::optional<core::HistorySaveResult> lastHistorySave() const { return lastHistorySave_; }

  private:
    void historySaved(core::HistorySaveResult result);
    std::optional<std::filesystem::path> chooseFile(bool save);
    // Writes the project file and counts the project as saved to it; false (told) when not written.
    bool writeProjectFile(const std::filesystem::path& file);
    void tell(const std::string& text, const std::string& caption);
    // The keys a loaded project held on learning pages that do not show them (none: nothing said).
    void tellKeysNotLoaded(const std::vector<std::string>& names);

    app::AppContext& context_;
    core::forms::UserPrompts& prompts_;
    MainWindowView& view_;
    ModelSwitch& models_;
    std::unique_ptr<core::HistorySaveThread> saver_;
    std::optional<core::HistorySaveResult> lastHistorySave_;
};

} // namespace ir::main::controllers
