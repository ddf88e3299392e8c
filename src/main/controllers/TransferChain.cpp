/*
 * Starts the main window's device transfers. One TransferDialog, made lazily and kept, serves
 * Read, Program and device information, while runOnce builds a short-lived dialog for each call.
 * prepare stores the request (stopping a kept dialog still shown), and runPrepared runs it and
 * keeps a Read's bytes for readBytes. A transfer's settings are built when the dialog asks: link
 * family, project model facts, the config.ini path and a text formatter. Only the kept dialog also
 * gets model-name lookups. stop reaches only a runOnce dialog, through running_.
 */
#include "main/controllers/TransferChain.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/ModelStore.h"
#include "device/forms/TransferDialog.h"
#include "main/models/DeviceSession.h"
#include "main/models/RemoteModelText.h"

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

namespace ir::main::controllers {

// A snapshot of the project's slot, key and tab counts plus the core's learning-memory layout;
// keyCount is the size of Keys.
device::TransferModelFacts projectModelFacts(app::AppContext& context) {
    const core::Project& p = context.project().CurrCodeInfo;
    const core::CoreState& core = context.core();
    device::TransferModelFacts facts;
    facts.slotCount = p.SlotCount;
    facts.keyCount = static_cast<std::int32_t>(p.Keys.size());
    facts.learnableKeyCount = p.LearnableKeyCount;
    facts.tabCount = p.TabCount;
    facts.learnBaseAddress = core.LearnBaseAddress;
    facts.learnBlocksPerTab = core.LearnBlocksPerTab;
    return facts;
}

TransferChain::TransferChain(app::AppContext& context, DeviceSession& devices, QWidget* window, Hooks hooks)
    : context_(context), devices_(devices), window_(window), hooks_(std::move(hooks)) {}

TransferChain::~TransferChain() = default;

std::string TransferChain::text(std::int32_t n) const {
    return core::GetLangMessage(context_.core(), n);
}

device::TransferSettings TransferChain::baseSettings() const {
    const core::CoreState& core = context_.core();
    device::TransferSettings settings;
    settings.serialFamily = core.UsbMode != 0;
    settings.projectModelId = context_.project().CurrCodeInfo.ModelId;
    settings.projectModel = projectModelFacts(context_);
    settings.configIni = core.appFile("config.ini");
    // The formatter holds core by reference, so it must not be called after the CoreState is gone.
    // The views point into the args vector of each call.
    settings.text = [&core](std::int32_t n, const std::vector<std::string>& args) {
        const std::vector<std::string_view> views(args.begin(), args.end());
        return core::FormatLangText(core::GetLangMessage(core, n), views);
    };
    return settings;
}

// Loads the model file on every call, so each transfer sees the model list as it is when the
// dialog asks.
device::TransferSettings TransferChain::settings() const {
    device::TransferSettings settings = baseSettings();
    core::ModelRecords records;
    context_.models().LoadModelFile(records);
    // The thread asks for names: it gets its own copy of the records.
    settings.modelName = [records](std::int64_t id) { return core::GetModelNameIn(records, id, true, 0); };
    settings.serialModelName = [records](std::int64_t id) {
        return core::GetModelNameIn(records, id, true, 2);
    };
    return settings;
}

const device::TransferDialog& TransferChain::dialog() {
    return keptDialog();
}

// Made on the first call and kept until the chain is destroyed. Its hooks capture this, and the
// unique_ptr member destroys the dialog with the chain.
device::TransferDialog& TransferChain::keptDialog() {
    if (!dialog_) {
        device::TransferDialog::Hooks hooks;
        hooks.settings = [this] { return settings(); };
        // With no loadModel hook the dialog still gets an answer: empty facts whose loadFailure
        // names the unknown model.
        hooks.loadModel = [this](std::int32_t modelId) {
            if (hooks_.loadModel) return hooks_.loadModel(modelId);
            device::TransferModelFacts none;
            none.loadFailure = unknownRemoteModelText(modelId, {});
            return none;
        };
        hooks.text = [this](std::int32_t n) { return text(n); };
        dialog_ = std::make_unique<device::TransferDialog>(devices_.bridge(), context_.transfer(),
                                                           std::move(hooks), window_);
    }
    return *dialog_;
}

// A transfer the kept dialog still shows is stopped and closed before the new request replaces
// prepared_.
void TransferChain::prepare(device::TransferRequest request) {
    device::TransferDialog& shown = keptDialog();
    if (shown.isVisible()) {
        shown.stopTransfer();
        shown.close();
    }
    prepared_ = std::move(request);
}

device::TransferOutcome TransferChain::run(device::TransferRequest request) {
    prepare(std::move(request));
    return runPrepared();
}

device::TransferOutcome TransferChain::runPrepared() {
    const bool reading = prepared_.operation == device::TransferOperation::ReadBack;
    if (reading) readBytes_.clear();
    // The transfer dialog runs itself modally: it is the one way of every device transfer.
    device::TransferOutcome outcome = keptDialog().run(prepared_);
    // Only a Read overwrites readBytes_. Program and device information leave the last Read's
    // bytes in place.
    if (reading) readBytes_ = outcome.readBytes;
    return outcome;
}

// runOnce uses baseSettings, so its dialog gets no model-name lookups, and model loads answer with
// empty facts.
device::TransferOutcome TransferChain::runOnce(device::TransferRequest request) {
    device::TransferDialog::Hooks hooks;
    hooks.settings = [this] { return baseSettings(); };
    hooks.loadModel = [](std::int32_t) { return device::TransferModelFacts{}; };
    hooks.text = [this](std::int32_t n) { return text(n); };
    // These operations leave what they read in the transfer state.
    device::TransferDialog dialog(devices_.bridge(), context_.transfer(), std::move(hooks), window_);
    // running_ points at this local dialog only while run is under way; it is cleared before the
    // dialog is destroyed.
    running_ = &dialog;
    device::TransferOutcome outcome = dialog.run(std::move(request));
    running_ = nullptr;
    return outcome;
}

// Does nothing when no runOnce dialog exists or it is hidden; the kept dialog is never touched
// here.
void TransferChain::stop() {
    if (running_ != nullptr && running_->isVisible()) {
        running_->stopTransfer();
        running_->close();
    }
}

} // namespace ir::main::controllers
