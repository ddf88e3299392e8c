#pragma once
// The learning memory between the project and the remote, for the key grids and the macro grid:
// the blocks read into the transfer state (and a key grid's slot), or a slot's learnable keys
// written. The device work runs on the transfer dialog's programming thread through the runner;
// the caller may be gone when the runner returns, so every result is checked against that.

#include "device/transfer/TransferRequest.h"

#include <QObject>
#include <cstdint>
#include <functional>

namespace ir::app {
class AppContext;
}
namespace ir::device {
class ProgrammerLink;
struct LearnImage;
} // namespace ir::device

namespace ir::main::controllers {

class LearningMemoryTransfer : public QObject {
    Q_OBJECT
  public:
    // One transfer through the transfer dialog; true on success.
    using Runner = std::function<bool(device::TransferRequest request)>;
    enum class Written { Done, Failed, NothingToWrite };

    explicit LearningMemoryTransfer(app::AppContext& context, QObject* parent = nullptr);

    void setRunner(Runner runner) { runner_ = std::move(runner); }
    const Runner& runner() const { return runner_; }
    bool canRun() const { return static_cast<bool>(runner_); }

    // Learning blocks firstBlock up to endBlock into the transfer state's LearnMemory. The link's
    // learning (when a link is given) is switched off first. False: not read, or this is gone.
    bool read(std::uint16_t firstBlock, std::uint16_t endBlock, device::ProgrammerLink* link);
    // The blocks of image written; they are kept as the project's image, as a Program keeps its.
    bool write(const device::LearnImage& image, device::ProgrammerLink* link);

    // A key grid's slot: its tab's blocks read into the slot, whose keys and photo go first; the
    // project counts as changed since its last history entry. False: nothing changed.
    bool readSlot(std::int32_t slot, device::ProgrammerLink* link);
    // The slot's learnable keys written as learning blocks.
    Written writeSlot(std::int32_t slot, device::ProgrammerLink* link);

  private:
    app::AppContext& context_;
    Runner runner_;
};

} // namespace ir::main::controllers
