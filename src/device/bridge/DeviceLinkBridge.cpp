#include "device/bridge/DeviceLinkBridge.h"

#include <QMetaObject>
#include <algorithm>

namespace ir::device {

namespace {

QString HolderName(const QObject* owner) {
    if (owner == nullptr) return QStringLiteral("(none)");
    const QString name = owner->objectName();
    return name.isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : name;
}

} // namespace

DeviceLinkBridge::DeviceLinkBridge(ProgrammerLink& link, QObject* parent)
    : QObject(parent), link_(link), relay_(std::make_shared<Relay>()) {
    relay_->target = this;
    // The handlers may run on a worker: they only post, and the posted call runs here.
    link_.SetOnChange([relay = relay_](bool connected) {
        std::lock_guard lock(relay->mutex);
        if (relay->target == nullptr) return;
        DeviceLinkBridge* bridge = relay->target;
        const std::uint64_t number = ++relay->changesPosted;
        QMetaObject::invokeMethod(
            bridge, [bridge, connected, number] { bridge->deliverChange(connected, number); },
            Qt::QueuedConnection);
    });
    link_.SetOnLearned([relay = relay_](const Int32List& durations01us, std::int32_t carrierHz) {
        std::lock_guard lock(relay->mutex);
        if (relay->target == nullptr) return;
        DeviceLinkBridge* bridge = relay->target;
        LearnedSignal signal{durations01us, carrierHz};
        QMetaObject::invokeMethod(
            bridge, [bridge, signal = std::move(signal)] { bridge->deliverLearned(signal); },
            Qt::QueuedConnection);
    });
}

DeviceLinkBridge::DeviceLinkBridge(DeviceManager& manager, QObject* parent)
    : DeviceLinkBridge(static_cast<ProgrammerLink&>(manager), parent) {
    manager_ = &manager;
    manager.SetOnLearnNotice([relay = relay_](DeviceManager::LearnNotice notice) {
        std::lock_guard lock(relay->mutex);
        if (relay->target == nullptr) return;
        DeviceLinkBridge* bridge = relay->target;
        QMetaObject::invokeMethod(
            bridge, [bridge, notice] { emit bridge->learnNotice(notice); }, Qt::QueuedConnection);
    });
}

DeviceLinkBridge::~DeviceLinkBridge() {
    {
        std::lock_guard lock(relay_->mutex);
        relay_->target = nullptr;
    }
    if (manager_ != nullptr) manager_->SetOnLearnNotice({});
    link_.SetOnChange({});
    link_.SetOnLearned({});
    if (claim_.ownerGone) disconnect(claim_.ownerGone);
}

std::optional<LearnClaim> DeviceLinkBridge::claimLearning(QObject* owner, LearnedCallback onLearned) {
    if (claim_.ticket != 0) return std::nullopt;
    claim_ = {};
    claim_.ticket = nextTicket_++;
    claim_.owner = owner;
    claim_.holder = HolderName(owner);
    claim_.onLearned = std::move(onLearned);
    if (owner != nullptr) {
        const std::uint64_t ticket = claim_.ticket;
        claim_.ownerGone =
            connect(owner, &QObject::destroyed, this, [this, ticket] { releaseClaim(ticket); });
    }
    emit learningClaimed(claim_.holder);
    return LearnClaim(*this, claim_.ticket);
}

ConnectionNoticeHold DeviceLinkBridge::holdConnectionNotices(ConnectionCallback onChange) {
    const std::uint64_t ticket = nextTicket_++;
    std::uint64_t before = 0;
    {
        std::lock_guard lock(relay_->mutex);
        before = relay_->changesPosted;
    }
    holds_.push_back({ticket, std::move(onChange), before});
    return ConnectionNoticeHold(*this, ticket);
}

void DeviceLinkBridge::releaseClaim(std::uint64_t ticket) noexcept {
    if (!holdsClaim(ticket)) return;
    if (claim_.ownerGone) disconnect(claim_.ownerGone);
    const QString holder = claim_.holder;
    claim_ = {};
    try {
        emit learningReleased(holder);
    } catch (...) {
        // A release runs on unwinding paths too; a receiver's failure must not escape it.
    }
}

void DeviceLinkBridge::releaseHold(std::uint64_t ticket) noexcept {
    std::erase_if(holds_, [ticket](const Hold& hold) { return hold.ticket == ticket; });
}

void DeviceLinkBridge::deliverLearned(const LearnedSignal& signal) {
    if (claim_.ticket == 0) {
        emit learned(signal);
        return;
    }
    // Copied: the callback may release the claim it runs for.
    const LearnedCallback onLearned = claim_.onLearned;
    if (!onLearned) return;
    try {
        onLearned(signal);
    } catch (...) {
        // Nothing may unwind into the event loop; the holder's failure is its own.
    }
}

void DeviceLinkBridge::deliverChange(bool connected, std::uint64_t number) {
    // The latest holder is told; a change the link reported before a hold was taken is not that
    // holder's news but goes where it would have gone then.
    const auto holder = std::find_if(holds_.rbegin(), holds_.rend(),
                                     [number](const Hold& hold) { return number > hold.changesBefore; });
    if (holder == holds_.rend()) {
        emit connectionChanged(connected);
        return;
    }
    const ConnectionCallback onChange = holder->onChange;
    if (!onChange) return;
    try {
        onChange(connected);
    } catch (...) {
        // A holder's failure must not reach the link's thread that reported the change.
    }
}

} // namespace ir::device
