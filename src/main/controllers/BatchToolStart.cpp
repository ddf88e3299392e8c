/*
 * Starts the batch tool as a detached process. refusedWhileLearning warns and answers true while
 * the device bridge holds a learning claim. start stores the image with the loaded project's
 * device type, model id and learn base address, then asks the hand-over for a ticket. The ticket's
 * server name and token go on the tool's command line, so the tool can fetch image_ through the
 * hand-over.
 */
#include "main/controllers/BatchToolStart.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/QtText.h"
#include "core/forms/UserPrompts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "main/models/DeviceSession.h"
#include "main/models/ImageHandOver.h"

#include <QProcess>

namespace ir::main::controllers {

using core::forms::toQString;

BatchToolStart::BatchToolStart(app::AppContext& context, DeviceSession& devices,
                               core::forms::UserPrompts& prompts, QObject* parent)
    : QObject(parent), context_(context), devices_(devices), prompts_(prompts) {}

bool BatchToolStart::refusedWhileLearning() {
    // Without a device manager the check answers false before bridge() is called.
    if (!devices_.hasManager() || !devices_.bridge().isLearningClaimed()) return false;
    const core::CoreState& core = context_.core();
    prompts_.tell(core::GetLangMessage(core, core::msg::kLearningIsOn),
                  core::GetLangMessage(core, core::msg::kNoticeCaption), core::forms::MessageKind::Warning);
    return true;
}

void BatchToolStart::start(const engine::ByteArray& image) {
    const core::CoreState& core = context_.core();
    const core::Project& p = context_.project().CurrCodeInfo;
    // The hand-over's lambda returns image_ as it is when called, so each start replaces what any
    // later fetch receives.
    image_ = HandedImage{
        p.DeviceType, p.ModelId, core.LearnBaseAddress,
        QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()))};
    // Made once and parented to this object, so Qt deletes it with the starter; later starts reuse
    // it.
    if (handOver_ == nullptr) handOver_ = new ImageHandOver([this] { return image_; }, this);
    const std::optional<HandOverTicket> ticket = handOver_->issueTicket();
    // Without a ticket the tool is not started and nothing is told.
    if (!ticket) return;
    QStringList arguments{QStringLiteral("--image-server"), ticket->serverName,
                          QStringLiteral("--token"),        ticket->token,
                          QStringLiteral("--app-path"),     toQString(core.AppPath.string())};
    // A nonzero UsbMode adds a bare usb argument after the named ones.
    if (core.UsbMode != 0) arguments << QStringLiteral("usb");
    const std::filesystem::path tool = core.appFile("batchProgram");
    if (!QProcess::startDetached(toQString(tool.string()), arguments, toQString(core.AppPath.string()),
                                 &processId_))
        prompts_.tell(core::GetLangMessage(core, core::msg::kBatchToolFailed, {tool.string()}),
                      core::GetLangMessage(core, core::msg::kInformationCaption),
                      core::forms::MessageKind::Warning);
}

} // namespace ir::main::controllers
