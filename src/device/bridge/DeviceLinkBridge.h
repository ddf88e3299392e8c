#pragma once
// The one place the GUI hears from the device link. The bridge installs the link's OnChange and
// OnLearned once and turns them into signals emitted on the bridge's thread, whichever thread
// the link fires them on (the listener, the device watch). Nobody else sets those handlers.
//
// Learned signals go to the one party holding the learning claim, or to `learned` when nobody
// holds it. Connection changes go to `connectionChanged`, unless a ConnectionNoticeHold is held:
// then only the latest holder is told, of the changes the link reported after the hold was
// taken (one reported before and still queued goes to `connectionChanged`, as it would have). Over the device
// manager, the notices of its learned-upload hand-over (for the wait window) come out as `learnNotice`, on
// the bridge's thread as well.

#include "device/bridge/ConnectionNoticeHold.h"
#include "device/bridge/LearnClaim.h"
#include "device/link/DeviceManager.h"
#include "device/link/LearnedUploads.h"
#include "device/link/ProgrammerLink.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ir::device {

class DeviceLinkBridge : public QObject {
    Q_OBJECT
  public:
    using LearnedCallback = std::function<void(const LearnedSignal& signal)>;
    using ConnectionCallback = std::function<void(bool connected)>;

    explicit DeviceLinkBridge(ProgrammerLink& link, QObject* parent = nullptr);
    // The program's bridge: the manager's learn notices are relayed too.
    explicit DeviceLinkBridge(DeviceManager& manager, QObject* parent = nullptr);
    ~DeviceLinkBridge() override;

    ProgrammerLink& link() const { return link_; }

    // Empty while another party holds the claim. The claim ends with the LearnClaim, or when
    // owner is destroyed, whichever comes first.
    std::optional<LearnClaim> claimLearning(QObject* owner, LearnedCallback onLearned);
    bool isLearningClaimed() const { return claim_.ticket != 0; }
    // Mutes connectionChanged until released; onChange (may be empty) is told instead.
    ConnectionNoticeHold holdConnectionNotices(ConnectionCallback onChange = {});

  signals:
    void learned(const ir::device::LearnedSignal& signal);
    void connectionChanged(bool connected);
    void learningClaimed(const QString& holder);
    void learningReleased(const QString& holder);
    void learnNotice(ir::device::DeviceManager::LearnNotice notice);

  private:
    friend class LearnClaim;
    friend class ConnectionNoticeHold;

    // What the link's handlers reach the bridge through; target is cleared when the bridge goes,
    // under the lock, so a handler running on a worker never posts to a destroyed bridge.
    struct Relay {
        std::mutex mutex;
        DeviceLinkBridge* target = nullptr;
        std::uint64_t changesPosted = 0; // numbers each posted connection change
    };
    struct Claim {
        std::uint64_t ticket = 0;
        QPointer<QObject> owner;
        QString holder;
        LearnedCallback onLearned;
        QMetaObject::Connection ownerGone;
    };
    struct Hold {
        std::uint64_t ticket = 0;
        ConnectionCallback onChange;
        std::uint64_t changesBefore = 0; // changes posted before the hold was taken
    };

    void deliverLearned(const LearnedSignal& signal);
    void deliverChange(bool connected, std::uint64_t number);
    bool holdsClaim(std::uint64_t ticket) const { return ticket != 0 && claim_.ticket == ticket; }
    void releaseClaim(std::uint64_t ticket) noexcept;
    void releaseHold(std::uint64_t ticket) noexcept;

    ProgrammerLink& link_;
    DeviceManager* manager_ = nullptr; // set when the notices are relayed
    std::shared_ptr<Relay> relay_;
    Claim claim_;
    std::vector<Hold> holds_;
    std::uint64_t nextTicket_ = 1;
};

} // namespace ir::device

Q_DECLARE_METATYPE(ir::device::LearnedSignal)
