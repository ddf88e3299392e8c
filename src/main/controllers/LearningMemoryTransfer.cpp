/*
 * Turns the grids' learning-memory requests into transfer requests handed to the runner. read asks
 * for a block range and write for an image's blocks and word addresses. The slot forms map a slot
 * to its tab's block range or build its image from the project. Each call switches the link's
 * learning off first when a link is given, and checks after the runner returns that this object
 * still exists.
 */
#include "main/controllers/LearningMemoryTransfer.h"

#include "app/AppContext.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "device/forms/LearningSwitch.h"
#include "device/image/LearningBlocksSlots.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"

#include <QPointer>

namespace ir::main::controllers {

LearningMemoryTransfer::LearningMemoryTransfer(app::AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {}

bool LearningMemoryTransfer::read(std::uint16_t firstBlock, std::uint16_t endBlock,
                                  device::ProgrammerLink* link) {
    // With no runner there is no dialog to run through, and the link's learning is left on.
    if (!runner_) return false;
    if (link != nullptr) device::LearningSwitch::switchOffForTransfer(*link);
    // The runner shows a modal dialog: whoever owns this may be destroyed before it returns.
    const QPointer<LearningMemoryTransfer> alive(this);
    // The runner is copied before the call, so a setRunner or the destruction of this object
    // during the modal dialog does not destroy the function being run.
    const Runner run = runner_;
    const bool ok = run({device::TransferOperation::ReadLearning, {}, {firstBlock, endBlock}});
    // A success counts only if this object survived the dialog; the QPointer reads null once it
    // was destroyed.
    return ok && alive;
}

bool LearningMemoryTransfer::write(const device::LearnImage& image, device::ProgrammerLink* link) {
    if (!runner_) return false;
    if (link != nullptr) device::LearningSwitch::switchOffForTransfer(*link);
    const QPointer<LearningMemoryTransfer> alive(this);
    const Runner run = runner_;
    const bool ok = run({device::TransferOperation::WriteWords, image.blocks, image.wordAddresses});
    return ok && alive;
}

bool LearningMemoryTransfer::readSlot(std::int32_t slot, device::ProgrammerLink* link) {
    if (!runner_ || !core::IsSlotIndex(slot)) return false;
    const core::CoreState& core = context_.core();
    // Two slots share a page: with LearnBlocksPerTab of 8, slot 5 gives page 2 and blocks 16 up to
    // 24.
    const auto page = static_cast<std::uint16_t>(slot / 2);
    if (!read(static_cast<std::uint16_t>(core.LearnBlocksPerTab * page),
              static_cast<std::uint16_t>(core.LearnBlocksPerTab * (page + 1)), link))
        return false;
    // The slot's keys and photo are cleared only after the read succeeded, so a failed read leaves
    // the slot as it was.
    core::Project& project = context_.project().CurrCodeInfo;
    core::ClearSlotKeys(project, slot, false);
    project.SlotPhoto[static_cast<std::size_t>(slot)].clear();
    device::SplitLearnSlotImage(context_.transfer().LearnMemory, project, device::CurrentLearnLayout(core),
                                slot, page, context_.engine(), core, context_.reporter());
    // -1 counts the project as changed since its last history entry; a saved history entry sets it
    // back to 0.
    project.HistoryMark = -1;
    return true;
}

LearningMemoryTransfer::Written LearningMemoryTransfer::writeSlot(std::int32_t slot,
                                                                  device::ProgrammerLink* link) {
    if (!runner_) return Written::Failed;
    const core::Project& project = context_.project().CurrCodeInfo;
    // An empty slot returns before the link is touched, so its learning stays on.
    if (core::CountSlotKeys(project, slot) == 0) return Written::NothingToWrite;
    if (link != nullptr) device::LearningSwitch::switchOffForTransfer(*link);
    const device::LearnImage image = device::BuildLearnSlotImage(
        project, device::CurrentLearnLayout(context_.core()), slot, context_.engine());
    // The link's learning was switched off above, so write gets no link and does not switch it off
    // a second time.
    return write(image, nullptr) ? Written::Done : Written::Failed;
}

} // namespace ir::main::controllers
