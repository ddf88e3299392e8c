/*
 * Drives the transmitting search over the candidates CodeSearchModel filters. The selected line's
 * candidate is loaded, and the active key's code is compiled into a single-key packet and handed
 * to the KeySender. Manual stepping (next, prior, stepTo) and the timed run (startAuto, autoStep)
 * both keep the same key name active by looking it up again after each line change. Confirming a
 * key refills the list, and canNext, canPrior and canConfirm refuse manual actions while a run is
 * going.
 */
#include "library/models/TransmitSearchModel.h"

#include "device/image/SingleKeyPacket.h"

#include <algorithm>

namespace ir::library {

TransmitSearchModel::TransmitSearchModel(SearchData data, KeySender& sender, std::size_t packetLimit)
    : CodeSearchModel(std::move(data)), sender_(sender), packetLimit_(packetLimit) {}

void TransmitSearchModel::refreshCandidates() {
    // Confirmed marks are cleared before the refill, so keys chosen on the old candidates do not
    // narrow the new ones.
    picture_.clearChecked();
    refill();
}

void TransmitSearchModel::refill() {
    filter(true);
    showCurrentCandidate();
}

void TransmitSearchModel::showCurrentCandidate() {
    // With no selected line, currentCode_ keeps its previous text.
    if (selectedLine_ < 0) return;
    currentCode_ = loadSelectedCandidate();
}

SendResult TransmitSearchModel::buildPacket(engine::ByteArray& packet) {
    // Checks run in order: active key, connection, then a selected line and a code. The first one
    // that fails is returned and nothing is built.
    if (!picture_.hasActive()) return SendResult::NoActiveKey;
    if (!sender_.connected()) return SendResult::NotConnected;
    const SearchKeyCode code = picture_.keyCode(picture_.active());
    if (selectedLine_ < 0 || !code.hasCode()) return SendResult::NothingToSend;
    device::SingleKey key;
    key.protocolIndex = code.libIndex;
    key.params.assign(code.params.begin(), code.params.end());
    key.raw = false;
    key.mode = device::kTransmitSearchMode;
    if (!device::MakeUsbAKey(data_.library, key)) return SendResult::NotBuilt;
    // The size is checked after building and before any send, so an oversize packet never reaches
    // the programmer.
    if (key.packet.size() > packetLimit_) return SendResult::TooLong;
    packet = std::move(key.packet);
    return SendResult::Sent;
}

SendResult TransmitSearchModel::sendActiveKey() {
    engine::ByteArray packet;
    const SendResult built = buildPacket(packet);
    if (built != SendResult::Sent) return built;
    if (!sender_.send(packet)) return SendResult::SendFailed;
    // lastPacket_ changes only once the sender has taken the packet.
    lastPacket_ = std::move(packet);
    return SendResult::Sent;
}

SendResult TransmitSearchModel::sendAndFlash() {
    const SendResult result = sendActiveKey();
    if (result == SendResult::Sent) picture_.restartFlash();
    return result;
}

SendResult TransmitSearchModel::pressKey(std::int32_t i) {
    picture_.setActive(i);
    return sendActiveKey();
}

SendResult TransmitSearchModel::stepTo(std::int32_t line) {
    // The name is read before the line changes, because the new candidate may hold that key at
    // another index or not at all.
    const std::string name = picture_.activeKeyName();
    setSelectedLine(line);
    showCurrentCandidate();
    const std::int32_t k = picture_.indexOfKeyName(name);
    if (k < 0) {
        picture_.setActive(0);
        return SendResult::NoActiveKey;
    }
    picture_.setActive(k);
    return sendAndFlash();
}

SendResult TransmitSearchModel::next() {
    if (!canNext()) return SendResult::NothingToSend;
    return stepTo(selectedLine_ + 1);
}

SendResult TransmitSearchModel::prior() {
    if (!canPrior()) return SendResult::NothingToSend;
    return stepTo(selectedLine_ - 1);
}

void TransmitSearchModel::selectLine(std::int32_t line) {
    const std::string name = picture_.activeKeyName();
    setSelectedLine(line);
    showCurrentCandidate();
    // A name that is not found (-1) falls back to key 0.
    picture_.setActive(std::max(picture_.indexOfKeyName(name), 0));
}

void TransmitSearchModel::setActiveConfirmed(bool confirmed) {
    if (!picture_.hasActive()) return;
    if (confirmed)
        picture_.checkActiveKey();
    else
        picture_.uncheckActiveKey();
    // The active key stays active across the refill.
    const std::int32_t active = picture_.active();
    refill();
    picture_.setActive(active);
}

TransmitSearchModel::AutoStart TransmitSearchModel::startAuto() {
    if (!sender_.connected()) return AutoStart::NotConnected;
    if (!picture_.hasActive()) return AutoStart::NoActiveKey;
    // autoStep looks this name up after every line change, so the whole run sends the same key.
    rushKeyName_ = picture_.activeKeyName();
    if (selectedLine_ < 0) return AutoStart::NoLine;
    autoRunning_ = true;
    return AutoStart::Started;
}

bool TransmitSearchModel::autoCanStep() const {
    return autoRunning_ && !results_.empty() &&
           selectedLine_ + 1 < static_cast<std::int32_t>(results_.size()) && sender_.connected();
}

TransmitSearchModel::Step TransmitSearchModel::autoStep() {
    Step step;
    // A run that cannot step ends here, with NothingToSend and goOn false.
    if (!autoCanStep()) {
        autoRunning_ = false;
        return step;
    }
    setSelectedLine(selectedLine_ + 1);
    showCurrentCandidate();
    const std::int32_t k = picture_.indexOfKeyName(rushKeyName_);
    if (k < 0) {
        // A candidate without the run's key leaves no key active. The run still goes on to the
        // next line, unless this was the last one.
        picture_.setActive(-1);
        step.sent = SendResult::NoActiveKey;
    } else {
        picture_.setActive(k);
        step.sent = sendAndFlash();
    }
    // A programmer that stopped taking packets ends the run instead of stepping past candidates
    // the appliance never saw.
    if (step.sent == SendResult::SendFailed || step.sent == SendResult::NotConnected) autoRunning_ = false;
    step.goOn = autoCanStep();
    if (!step.goOn) autoRunning_ = false;
    return step;
}

void TransmitSearchModel::setInterval(std::int32_t seconds) {
    // Example: 2 becomes 4, and 12 becomes 9.
    interval_ = std::clamp(seconds, kMinInterval, kMaxInterval);
}

bool TransmitSearchModel::canNext() const {
    // Manual stepping is refused during a run, which leaves line changes to autoStep alone.
    return !results_.empty() && selectedLine_ + 1 < static_cast<std::int32_t>(results_.size()) &&
           !autoRunning_;
}

bool TransmitSearchModel::canPrior() const {
    return !results_.empty() && selectedLine_ > 0 && !autoRunning_;
}

bool TransmitSearchModel::canConfirm() const {
    // Confirming needs a selected line and an active key that carries a code.
    return picture_.hasActive() && selectedLine_ >= 0 && picture_.keyCode(picture_.active()).hasCode() &&
           !autoRunning_;
}

} // namespace ir::library
