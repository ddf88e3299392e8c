/*
 * Drives update checks and what follows a found update. startCheck runs an AutoUpdater whose
 * result comes back through updateFound, which asks the user before posting. checkNow checks at
 * once and either posts the result or says nothing is newer. postUpdate queues startUpdate, which
 * drops the updater and runs the update dialog or the signed updater program. Each path uses
 * updaterKey_ when it is set and the built-in key otherwise.
 */
#include "main/controllers/UpdateFlow.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/UserPrompts.h"
#include "main/controllers/MainWindowView.h"
#include "main/models/AboutText.h"
#include "web/AutoUpdater.h"
#include "web/SignedProgramStarter.h"
#include "web/UpdateCheck.h"
#include "web/UpdatePaths.h"
#include "web/forms/UpdateDialog.h"

#include <QMetaObject>

namespace ir::main::controllers {

UpdateFlow::UpdateFlow(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
                       QWidget* window)
    : context_(context), prompts_(prompts), view_(view), window_(window) {}

UpdateFlow::~UpdateFlow() = default;

// Assigning a new updater destroys any earlier one. setUpdaterKey must come before this call for
// the check to use the key.
void UpdateFlow::startCheck() {
    updater_ = std::make_unique<web::AutoUpdater>(context_.web());
    if (updaterKey_) updater_->setPublicKey(*updaterKey_);
    updater_->OnUpdateChecked = [this](std::uint8_t result) { updateFound(result); };
    // The updater asks through this whether the window is inactive, using the view's active state.
    updater_->QueryInactive = [this] { return !view_.isActive(); };
    updater_->Start();
}

void UpdateFlow::stop() {
    updater_.reset();
}

void UpdateFlow::checkNow() {
    // Any start-up updater is destroyed before checking, so its result cannot also arrive.
    updater_.reset();
    const std::uint8_t result =
        updaterKey_ ? web::CheckForUpdate(context_.web(), *updaterKey_) : web::CheckForUpdate(context_.web());
    if (result != web::kNothingNewer) {
        postUpdate(result);
        return;
    }
    const core::CoreState& core = context_.core();
    prompts_.tell(core::GetLangMessage(core, core::msg::kLatestVersion),
                  core::GetLangMessage(core, core::msg::kInformationCaption),
                  core::forms::MessageKind::Warning);
}

void UpdateFlow::updateFound(std::uint8_t result) {
    if (result == web::kNothingNewer) return;
    const core::CoreState& core = context_.core();
    if (prompts_.askYesNo(core::GetLangMessage(core, core::msg::kUpdateAvailable),
                          core::GetLangMessage(core, core::msg::kInformationCaption)))
        postUpdate(result);
}

void UpdateFlow::postUpdate(std::uint8_t result) {
    // Queued, so the check (and the component that reported it) is gone before the dialog runs.
    QMetaObject::invokeMethod(
        this, [this, result] { startUpdate(result); }, Qt::QueuedConnection);
}

void UpdateFlow::startUpdate(std::uint8_t result) {
    // The updater is destroyed first. Any result other than kNewSetupOrUpdater goes straight to
    // the updater program. For that one result, an updateResult of 1 closes the main window, 2
    // runs the updater, and anything else does nothing.
    updater_.reset();
    if (result != web::kNewSetupOrUpdater) {
        runUpdater();
        return;
    }
    web::forms::UpdateDialog dialog(context_.web(), window_);
    if (updaterKey_) dialog.setPublicKey(*updaterKey_);
    prompts_.runDialog(dialog);
    if (dialog.updateResult() == 1)
        view_.closeWindow();
    else if (dialog.updateResult() == 2)
        runUpdater();
}

void UpdateFlow::runUpdater() {
    updater_.reset();
    const core::CoreState& core = context_.core();
    // The argument is built by updaterArgument from the running program's path and the core's
    // UsbMode.
    const std::string argument = updaterArgument(web::RunningProgramPath().string(), core.UsbMode);
    web::SignedProgramStarter starter =
        updaterKey_ ? web::SignedProgramStarter(*updaterKey_) : web::SignedProgramStarter();
    // Any start result other than Started shows an error notice.
    if (starter.Start(core.appFile(web::kUpdaterProgramName), {argument}) != web::SignedStartResult::Started)
        prompts_.tell(core::GetLangMessage(core, core::msg::kUpdaterNotStarted), "Error",
                      core::forms::MessageKind::Warning);
}

} // namespace ir::main::controllers
