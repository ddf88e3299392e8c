#pragma once
// What the main window's controllers ask of the window: the model shown, the slots shown again,
// the status line, the grids' typed codes and test sends. The main window implements it; tests
// pass a fake.

#include <cstdint>
#include <optional>
#include <string>

namespace ir::core {
struct ConfigureSettings;
}

namespace ir::main::controllers {

class MainWindowView {
  public:
    virtual ~MainWindowView() = default;

    // Loads (when load) and shows the model; false when it did not load, lastLoadError() says why.
    virtual bool selectModel(std::int64_t modelId, bool load, bool fallback) = 0;
    virtual const std::string& lastLoadError() const = 0;
    virtual bool modelLoaded() const = 0;
    // The model selector; nullopt when cancelled.
    virtual std::optional<std::int64_t> pickModelId() = 0;
    // Every slot shown again from the project (after a Read, a project file, a history entry).
    virtual void refreshSlots() = 0;
    // The first tab shown without its switch writing the grids back (a Read replaced the slots).
    virtual void showFirstTab() = 0;
    // The learning grid's work-mode label shown again (a Program set the blocks' modes).
    virtual void showWorkMode() = 0;

    // The status line: the result part and the slot part.
    virtual void showStatus(const std::string& text) = 0;
    virtual void showSlotStatus(const std::string& text) = 0;

    // Typed codes written into the slots; false after the grid's own message.
    virtual bool gridsToPage() = 0;
    // A key grid's test send is on its way to the programmer.
    virtual bool testSendRunning() const = 0;
    // A grid (or any other learner) holds the learning claim.
    virtual bool learningNow() const = 0;

    // The history holds a new entry.
    virtual void historyChanged() = 0;
    // New settings are in force: open forms follow them and the texts are shown again.
    virtual void settingsApplied(const core::ConfigureSettings& settings) = 0;

    // The window is the one the user works in (an update question waits for that).
    virtual bool isActive() const = 0;
    virtual void closeWindow() = 0;
};

} // namespace ir::main::controllers
