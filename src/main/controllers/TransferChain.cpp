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

device::DownModelFacts projectModelFacts(app::AppContext& context) {
    const core::Project& p = context.project().CurrCodeInfo;
    const core::CoreState& core = context.core();
    device::DownModelFacts facts;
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

device::DownSettings TransferChain::baseSettings() const {
    const core::CoreState& core = context_.core();
    device::DownSettings settings;
    settings.serialFamily = core.UsbMode != 0;
    settings.projectModelId = context_.project().CurrCodeInfo.ModelId;
    settings.projectModel = projectModelFacts(context_);
    settings.configIni = core.appFile("config.ini");
    settings.text = [&core](std::int32_t n, const std::vector<std::string>& args) {
        const std::vector<std::string_view> views(args.begin(), args.end());
        return core::FormatLangText(core::GetLangMessage(core, n), views);
    };
    return settings;
}

device::DownSettings TransferChain::settings() const {
    device::DownSettings settings = baseSettings();
    core::ModelRecords records;
    context_.models().LoadModelFile(records);
    // The thread asks for names: it gets its own copy of the records.
    settings.modelName = [records](std::int64_t id) { return core::GetModelNameIn(records, id, true, 0); };
    settings.serialModelName = [records](std::int64_t id) {
        return core::GetModelNameIn(records, id, true, 2);
    };
    return settings;
}

device::TransferDialog& TransferChain::dialog() {
    if (!dialog_) {
        device::TransferDialog::Hooks hooks;
        hooks.settings = [this] { return settings(); };
        hooks.projectImage = [this] { return programImage_; };
        hooks.setProjectImage = [this](const device::ByteArray& bytes) { readBytes_ = bytes; };
        hooks.loadModel = [this](std::int32_t modelId) {
            if (hooks_.loadModel) return hooks_.loadModel(modelId);
            device::DownModelFacts none;
            none.loadFailure = unknownRemoteModelText(modelId, {});
            return none;
        };
        hooks.text = [this](std::int32_t n) { return text(n); };
        dialog_ = std::make_unique<device::TransferDialog>(devices_.bridge(), context_.transfer(),
                                                           std::move(hooks), window_);
    }
    return *dialog_;
}

bool TransferChain::runOnce(std::uint8_t operation, const engine::UInt16List& addresses,
                            const engine::ByteArray& image) {
    device::TransferDialog::Hooks hooks;
    hooks.settings = [this] { return baseSettings(); };
    hooks.projectImage = [image] { return image; };
    // These operations leave their bytes in the transfer state.
    hooks.setProjectImage = [](const engine::ByteArray&) {};
    hooks.loadModel = [](std::int32_t) { return device::DownModelFacts{}; };
    hooks.text = [this](std::int32_t n) { return text(n); };
    device::TransferDialog dialog(devices_.bridge(), context_.transfer(), std::move(hooks), window_);
    dialog.operation = operation;
    dialog.addresses = addresses;
    dialog.cancelled = false;
    running_ = &dialog;
    const bool ok = dialog.exec() == QDialog::Accepted;
    running_ = nullptr;
    return ok;
}

void TransferChain::stop() {
    if (running_ != nullptr && running_->isVisible()) {
        running_->stopTransfer();
        running_->close();
    }
}

} // namespace ir::main::controllers
