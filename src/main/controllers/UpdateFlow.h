#pragma once
// The main window's updates: the check at start (its result offered once the window is not the
// one in use), Tool > Update's check now, and what a found update runs: the update dialog or the
// signed updater program.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::web {
class AutoUpdater;
}

namespace ir::main::controllers {

class MainWindowView;

class UpdateFlow : public QObject {
    Q_OBJECT
  public:
    // window: the update dialog's parent.
    UpdateFlow(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
               QWidget* window);
    ~UpdateFlow() override;

    // The public key the updater's signature and the update list's must verify with, in place of
    // the built-in one (tests).
    void setUpdaterKey(std::string publicKeyPem) { updaterKey_ = std::move(publicKeyPem); }

    // The start-up check on its thread; a found update is asked about.
    void startCheck();
    // Tool > Update: checks now; nothing newer says so.
    void checkNow();
    // The check's thread stopped and joined (shutdown).
    void stop();

  private:
    // The start-up check's result: asks whether to update.
    void updateFound(std::uint8_t result);
    void postUpdate(std::uint8_t result);
    // 1: the update dialog, then close or the updater; anything else: the updater.
    void startUpdate(std::uint8_t result);
    // Starts the signed updater program with the program path and family.
    void runUpdater();

    app::AppContext& context_;
    core::forms::UserPrompts& prompts_;
    MainWindowView& view_;
    QWidget* window_;
    std::unique_ptr<web::AutoUpdater> updater_;
    std::optional<std::string> updaterKey_;
};

} // namespace ir::main::controllers
