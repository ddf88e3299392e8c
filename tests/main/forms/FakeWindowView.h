#pragma once
// A stand-in for the main window under its controllers: a model is loaded for real (the model
// loader over the run's program folder), everything else is recorded or answered from fields.

#include "main/controllers/MainWindowView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::app {
class AppContext;
}

namespace ir::main::test {

class FakeWindowView : public controllers::MainWindowView {
  public:
    explicit FakeWindowView(app::AppContext& context) : context_(context) {}

    bool selectModel(std::int64_t modelId, bool load, bool fallback) override;
    const std::string& lastLoadError() const override { return loadError; }
    bool modelLoaded() const override { return loaded; }
    std::optional<std::int64_t> pickModelId() override { return picked; }
    void refreshSlots() override { ++refreshes; }
    void showFirstTab() override { ++firstTabs; }
    void showWorkMode() override { ++workModes; }
    void showStatus(const std::string& text) override { status = text; }
    void showSlotStatus(const std::string& text) override { slotStatus = text; }
    bool gridsToPage() override { return gridsWritten; }
    bool testSendRunning() const override { return testSending; }
    bool learningNow() const override { return learning; }
    void historyChanged() override { ++historyChanges; }
    void settingsApplied(const core::ConfigureSettings&) override { ++settingsChanges; }
    bool isActive() const override { return active; }
    void closeWindow() override { ++closes; }

    // What was asked of the window.
    std::vector<std::int64_t> selected; // every selectModel's model id
    int refreshes = 0;
    int firstTabs = 0;
    int workModes = 0;
    int historyChanges = 0;
    int settingsChanges = 0;
    int closes = 0;
    std::string status;
    std::string slotStatus;
    // What the window answers.
    std::string loadError;
    bool loaded = false;
    std::optional<std::int64_t> picked;
    bool gridsWritten = true;
    bool testSending = false;
    bool learning = false;
    bool active = true;

  private:
    app::AppContext& context_;
};

} // namespace ir::main::test
