/*
 * Runs one key's test send for a grid. canSend checks the programmer link and reports through
 * tell_ why it cannot send. send creates one KeyTestSender on first use and reuses it afterwards.
 * The wait message stays up from the start of a send until either the sender's finished signal or
 * an immediate refusal hides it. The destructor hides a wait message that is still shown for a
 * send in progress.
 */
#include "main/forms/KeyGridTestSend.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/WaitDialog.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/ProgrammerLink.h"
#include "main/controllers/KeyTestSender.h"
#include "main/models/DeviceSession.h"

namespace ir::main::forms {

KeyGridTestSend::KeyGridTestSend(app::AppContext& context, DeviceSession& devices, Tell tell, QObject* parent)
    : QObject(parent), context_(context), devices_(devices), tell_(std::move(tell)) {}

KeyGridTestSend::~KeyGridTestSend() {
    // The wait message is up only while the sender is busy, so it is hidden only in that case.
    if (sending()) core::forms::hideWaitMessage();
}

std::string KeyGridTestSend::text(std::int32_t n) const {
    return core::GetLangMessage(context_.core(), n);
}

bool KeyGridTestSend::canSend() {
    device::ProgrammerLink& programmer = devices_.bridge().link();
    if (!programmer.Connected()) {
        // A DeviceType of 0 picks the HID "not connected" text; any other value picks the serial
        // one.
        tell_(text(context_.project().CurrCodeInfo.DeviceType == 0 ? core::msg::kHidNotConnected
                                                                   : core::msg::kSerialNotConnected),
              "Error");
        return false;
    }
    if (!programmer.CanTransmit()) {
        tell_(text(core::msg::kCannotSendCodes), "Error");
        return false;
    }
    return true;
}

bool KeyGridTestSend::sending() const {
    return sender_ != nullptr && sender_->busy();
}

void KeyGridTestSend::send(std::int32_t slot, std::int32_t k) {
    if (sending()) return;
    // The sender is created once, parented to this object, with its finished handler attached.
    // Later sends reuse both.
    if (sender_ == nullptr) {
        sender_ = new controllers::KeyTestSender(devices_.bridge().link(), this);
        connect(sender_, &controllers::KeyTestSender::finished, this, [this](bool sent) {
            core::forms::hideWaitMessage();
            if (!sent) tell_(text(core::msg::kSendFailed), text(core::msg::kTestSendCaption));
        });
    }
    core::forms::showWaitMessage(text(core::msg::kSendingCode));
    // start returns a text number when it refuses. Zero means the send has begun, and the finished
    // handler hides the wait message later.
    if (const std::int32_t refused =
            sender_->start(context_.project().CurrCodeInfo, slot, k, context_.engine());
        refused != 0) {
        core::forms::hideWaitMessage();
        tell_(text(refused), text(core::msg::kTestSendCaption));
    }
}

} // namespace ir::main::forms
