/*
 * Edits one macro key of the upper grid as six step copies, separate from the project until
 * commit. Step n is read from key macroKey of slot n - 1, and the on/off switch from that key's
 * MacroEnabled in slot 0. take copies a key from the chosen source slot with a prefixed source
 * text and the default delay, and moves swap array entries. commit packs the steps that hold a
 * protocol into slots 0, 1, 2 and so on, at both macroKey and KeysPerGrid + macroKey, then sets
 * the switch.
 */
#include "main/models/MacroStepsModel.h"

#include "core/TextIds.h"

#include <algorithm>
#include <charconv>

namespace ir::main {

namespace {

// Every read and write in this file passes through this check: the slot must be below SlotCount
// and a slot index, and the key must exist in it.
bool HasKey(const core::Project& project, std::int64_t slot, std::int64_t key) {
    return slot >= 0 && slot < project.SlotCount && core::IsSlotIndex(slot) && key >= 0 &&
           static_cast<std::size_t>(key) < project.SlotKeys[static_cast<std::size_t>(slot)].size();
}

} // namespace

MacroStepsModel::MacroStepsModel(const core::Project& project, std::int32_t macroKey)
    : project_(project), macroKey_(macroKey) {
    enabled_ = HasKey(project, 0, macroKey) &&
               project.SlotKeys[0][static_cast<std::size_t>(macroKey)].MacroEnabled != 0;
    for (std::int32_t s = 0; s < project.SlotCount && core::IsSlotIndex(s); ++s)
        slotNames_.push_back(project.SlotName[static_cast<std::size_t>(s)]);
    chooseSourceSlot(0);
    // Slots that are missing leave a default SlotKey as the step.
    for (std::int32_t n = 1; n <= kMacroStepsMax; ++n)
        steps_[static_cast<std::size_t>(n - 1)] =
            HasKey(project, n - 1, macroKey)
                ? project.SlotKeys[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(macroKey)]
                : core::SlotKey{};
    // heldSteps_ is recorded before any edit, so okRefusal can tell a macro the user emptied from
    // one that never held a step.
    heldSteps_ = anyProtocol();
}

void MacroStepsModel::chooseSourceSlot(std::int32_t slot) {
    sourceSlot_ = slot;
    sourceItems_ = protocolKeysOfSlot(project_, slot);
}

MacroStepRow MacroStepsModel::row(std::int32_t r) const {
    // Rows start with the default 500 ms delay; text and delay are filled in only for steps that
    // hold a protocol.
    MacroStepRow shown{std::to_string(r), {}, std::to_string(kDefaultStepDelayMs)};
    if (r < 1 || r > kMacroStepsMax) return shown;
    const core::SlotKey& step = steps_[static_cast<std::size_t>(r - 1)];
    if (step.LibIndex >= 0) {
        shown.text = step.Source.empty() ? std::string("Unkonw") : step.Source;
        // The delay is stored as a signed 16-bit value but shown unsigned: a stored -1 shows as
        // 65535.
        shown.delay = std::to_string(static_cast<std::uint16_t>(step.MacroDelay));
    }
    return shown;
}

bool MacroStepsModel::canTake(std::int32_t item, std::int32_t r) const {
    // Steps can only be taken while the macro is switched on.
    return enabled_ && item >= 0 && static_cast<std::size_t>(item) < sourceItems_.size() && r >= 1 &&
           r <= kMacroStepsMax;
}

std::int32_t MacroStepsModel::take(std::int32_t item, std::int32_t r) {
    if (!canTake(item, r)) return r;
    const std::int32_t key = sourceItems_[static_cast<std::size_t>(item)].key;
    // The key is checked again, because HasKey also requires the source slot to be below
    // SlotCount.
    if (!HasKey(project_, sourceSlot_, key)) return r;
    core::SlotKey step =
        project_.SlotKeys[static_cast<std::size_t>(sourceSlot_)][static_cast<std::size_t>(key)];
    // Example: slot "TV" and source "Vol+" give "TV\Vol+", cut to the source capacity; the delay
    // is reset to 500.
    step.Source = fitSource(slotNames_[static_cast<std::size_t>(sourceSlot_)] + "\\" + step.Source);
    step.MacroDelay = kDefaultStepDelayMs;
    steps_[static_cast<std::size_t>(r - 1)] = step;
    // Taking at row 6 returns 6, because the next row is capped at the last one.
    return std::min(r + 1, kMacroStepsMax);
}

std::int32_t MacroStepsModel::moveUp(std::int32_t r) {
    if (!canMoveUp(r)) return r;
    // The zero-based indices r - 1 and r - 2 are rows r and r - 1; canMoveUp limits r to 2 .. 6.
    std::swap(steps_[static_cast<std::size_t>(r - 1)], steps_[static_cast<std::size_t>(r - 2)]);
    return r - 1;
}

std::int32_t MacroStepsModel::moveDown(std::int32_t r) {
    if (!canMoveDown(r)) return r;
    std::swap(steps_[static_cast<std::size_t>(r - 1)], steps_[static_cast<std::size_t>(r)]);
    return r + 1;
}

// clearAll ignores enabled_ and resets only the protocol index, source text and delay of each
// step.
void MacroStepsModel::clearAll() {
    for (core::SlotKey& step : steps_) {
        step.LibIndex = -1;
        step.Source.clear();
        step.MacroDelay = kDefaultStepDelayMs;
    }
}

bool MacroStepsModel::setDelayText(std::int32_t r, std::string_view text) {
    if (r < 1 || r > kMacroStepsMax) return false;
    // Only spaces are trimmed. from_chars takes no sign, and the whole text must be consumed, so
    // "12ms" is refused.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A delay beyond 16 bits would be stored as another delay; it is refused instead.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return false;
    steps_[static_cast<std::size_t>(r - 1)].MacroDelay =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return true;
}

bool MacroStepsModel::anyProtocol() const {
    return std::any_of(steps_.begin(), steps_.end(), [](const core::SlotKey& s) { return s.LibIndex >= 0; });
}

std::optional<std::int32_t> MacroStepsModel::okRefusal() const {
    // Refused only when the switch is on, no step holds a protocol now, and none did at load.
    if (anyProtocol() || heldSteps_ || !enabled_) return std::nullopt;
    return core::msg::kNoStepHoldsCode;
}

void MacroStepsModel::commit(core::Project& project) const {
    bool changed = false;
    // A write skips missing keys and unchanged values, so only slots that really change are marked
    // edited.
    const auto write = [&](std::int64_t slot, std::int64_t key, const core::SlotKey& step) {
        if (!HasKey(project, slot, key)) return;
        core::SlotKey& target =
            project.SlotKeys[static_cast<std::size_t>(slot)][static_cast<std::size_t>(key)];
        if (target == step) return;
        target = step;
        markSlotEdited(project, slot);
        changed = true;
    };
    // Without any code every step's own slot is emptied, so no old step is left to show again.
    const bool clearing = !anyProtocol();
    // j advances only after a step with a protocol. Steps [A, empty, B, empty, empty, empty]
    // become slot 0 A, slot 1 B, slot 2 empty; the empty step first written to slot 1 is
    // overwritten by B.
    std::int64_t j = 0;
    for (const core::SlotKey& step : steps_) {
        write(j, macroKey_, step);
        write(j, static_cast<std::int64_t>(project.KeysPerGrid) + macroKey_, step);
        if (step.LibIndex >= 0 || clearing) ++j;
    }
    if (HasKey(project, 0, macroKey_)) {
        std::uint8_t& flag = project.SlotKeys[0][static_cast<std::size_t>(macroKey_)].MacroEnabled;
        // The switch stays on only when the user left it on and at least one step holds a
        // protocol.
        const std::uint8_t wanted = enabled_ && anyProtocol() ? 1 : 0;
        if (flag != wanted) {
            flag = wanted;
            changed = true;
        }
    }
    // This also covers a change to the switch alone, which markSlotEdited never sees.
    if (changed) project.HistoryMark = -1;
}

} // namespace ir::main
