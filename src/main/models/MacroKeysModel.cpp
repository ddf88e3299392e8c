/*
 * Edits the macro steps that live in the last slot of a private copy of the project. The
 * constructor picks that slot, builds one tab per macro key of the model, and loads the source
 * list for slot 0. Each row r of the current tab maps through stepKey to a key index in the macro
 * slot, and every edit reaches that key through stepAt, so a row with no backing key is refused.
 * Edits also keep the macro slot's raw waves in step with the keys. commit copies only the macro
 * slot's keys and waves into the given project.
 */
#include "main/models/MacroKeysModel.h"

#include "core/SlotEditing.h"

#include <algorithm>
#include <utility>

namespace ir::main {

MacroKeysModel::MacroKeysModel(const core::Project& project, const engine::ProtocolList& library)
    : original_(project), working_(project), library_(library) {
    // macroSlot_ stays -1 when there are no slots or the last index is not a slot index; stepKey
    // then returns -1 for every row and changed() is false, so nothing can be edited or committed.
    if (project.SlotCount > 0 && core::IsSlotIndex(project.SlotCount - 1)) macroSlot_ = project.SlotCount - 1;
    tabs_ = macroKeyTabs(project);
    // The loop stops at the first index IsSlotIndex rejects, so slotNames_ holds only usable
    // slots.
    for (std::int32_t s = 0; s < project.SlotCount && core::IsSlotIndex(s); ++s)
        slotNames_.push_back(project.SlotName[static_cast<std::size_t>(s)]);
    // working_ is declared before sourceItems_ and is already built here, so the list is read from
    // the copy.
    chooseSourceSlot(0);
}

bool MacroKeysModel::setCurrentTab(std::int32_t tab) {
    // An out-of-range tab is refused and currentTab_ keeps its value, so stepKey can index tabs_
    // with it.
    if (tab < 0 || static_cast<std::size_t>(tab) >= tabs_.size()) return false;
    currentTab_ = tab;
    return true;
}

void MacroKeysModel::chooseSourceSlot(std::int32_t slot) {
    sourceSlot_ = slot;
    sourceItems_ = protocolKeysOfSlot(working_, slot);
}

std::int32_t MacroKeysModel::stepKey(std::int32_t r) const {
    if (macroSlot_ < 0 || tabs_.empty() || r < 1 || r > kMacroStepCount) return -1;
    // Example: tab base 3 and row 4 give key 3 + 8 × 3 = 27, which must also lie inside the macro
    // slot's key vector.
    const std::int32_t key = macroStepKey(tabs_[static_cast<std::size_t>(currentTab_)].base, r);
    if (key < 0 ||
        static_cast<std::size_t>(key) >= working_.SlotKeys[static_cast<std::size_t>(macroSlot_)].size())
        return -1;
    return key;
}

const core::SlotKey* MacroKeysModel::step(std::int32_t r) const {
    const std::int32_t key = stepKey(r);
    if (key < 0) return nullptr;
    return &working_.SlotKeys[static_cast<std::size_t>(macroSlot_)][static_cast<std::size_t>(key)];
}

// Mutable twin of step(); every edit below uses it, so rows stepKey rejects are never written.
core::SlotKey* MacroKeysModel::stepAt(std::int32_t r) {
    const std::int32_t key = stepKey(r);
    if (key < 0) return nullptr;
    return &working_.SlotKeys[static_cast<std::size_t>(macroSlot_)][static_cast<std::size_t>(key)];
}

// The number is filled in before the lookup, so a row without a backing key still shows its number
// and nothing else.
MacroKeyRow MacroKeysModel::row(std::int32_t r) const {
    MacroKeyRow shown;
    shown.number = std::to_string(r);
    const core::SlotKey* s = step(r);
    if (s == nullptr) return shown;
    shown.source = s->Source;
    if (s->LibIndex >= 0) {
        shown.protocolId = s->ProtocolId;
        shown.params = paramTexts(*s, library_);
    }
    return shown;
}

// The bounds check lets the wave vector be shorter than the key vector; callers pass a key index
// that stepKey has already checked.
void MacroKeysModel::clearWave(std::int32_t key) {
    auto& waves = working_.SlotWaves[static_cast<std::size_t>(macroSlot_)];
    if (key >= 0 && static_cast<std::size_t>(key) < waves.size()) waves[static_cast<std::size_t>(key)] = {};
}

bool MacroKeysModel::setSourceText(std::int32_t r, std::string_view text) {
    core::SlotKey* s = stepAt(r);
    if (s == nullptr) return false;
    s->Source = fitSource(text);
    return true;
}

bool MacroKeysModel::setProtocolText(std::int32_t r, std::string_view text) {
    core::SlotKey* s = stepAt(r);
    if (s == nullptr) return false;
    // Blank text gives an empty id, which removes the protocol by setting LibIndex to -1 but
    // leaves the id, description and parameters in place.
    const std::string id = completeProtocolId(text);
    if (id.empty()) {
        s->LibIndex = -1;
        return true;
    }
    // An id the library lacks is refused: the step keeps its code rather than losing it to a typo.
    const std::int32_t index = engine::FindProtocolIn(library_, id);
    if (index < 0) return false;
    // The stored id and description come from the library entry, cut to their capacities, not from
    // the typed text; the parameters are left as they were.
    const auto& protocol = library_[static_cast<std::size_t>(index)].format->root().protocol();
    s->LibIndex = index;
    s->ProtocolId = core::FitShortString(protocol.protocolId, core::kProtocolIdCapacity);
    s->Description = core::FitShortString(protocol.description, core::kDescriptionCapacity);
    return true;
}

bool MacroKeysModel::setParamText(std::int32_t r, std::int32_t n, std::string_view text) {
    core::SlotKey* s = stepAt(r);
    // paramCountOf is at most kSlotKeyParams, so Params[n - 1] stays in range; a step without a
    // protocol has 0 parameters and refuses every n.
    if (s == nullptr || n < 1 || n > paramCountOf(library_, s->LibIndex)) return false;
    const auto value = parseHexParam(text);
    if (!value) return false;
    s->Params[static_cast<std::size_t>(n - 1)] = *value;
    return true;
}

bool MacroKeysModel::canCopyFromList(std::int32_t item, std::int32_t r) const {
    return step(r) != nullptr && item >= 0 && static_cast<std::size_t>(item) < sourceItems_.size();
}

std::int32_t MacroKeysModel::copyFromList(std::int32_t item, std::int32_t r) {
    if (!canCopyFromList(item, r)) return r;
    const std::int32_t j = sourceItems_[static_cast<std::size_t>(item)].key;
    // The source key is copied by value before the target is written, so a source key that lies in
    // the macro slot itself is read intact.
    const core::SlotKey from =
        working_.SlotKeys[static_cast<std::size_t>(sourceSlot_)][static_cast<std::size_t>(j)];
    // Only these five fields are copied; the target keeps its other fields, such as MacroDelay.
    core::SlotKey& to = *stepAt(r);
    to.Source = from.Source;
    to.LibIndex = from.LibIndex;
    to.ProtocolId = from.ProtocolId;
    to.Description = from.Description;
    to.Params = from.Params;
    // The source's raw wave is not copied, and the target's old wave is removed.
    clearWave(stepKey(r));
    // The new current row is always the last row (5), whatever r was.
    return kMacroStepCount;
}

bool MacroKeysModel::canMoveUp(std::int32_t r) const {
    return r > 1 && step(r) != nullptr && step(r - 1) != nullptr;
}

bool MacroKeysModel::canMoveDown(std::int32_t r) const {
    return r < kMacroStepCount && step(r) != nullptr && step(r + 1) != nullptr;
}

// Callers check both rows through canMoveUp or canMoveDown first, so neither stepKey returns -1
// here. The waves are swapped only when both indices lie inside the wave vector.
void MacroKeysModel::swapSteps(std::int32_t a, std::int32_t b) {
    const auto ka = static_cast<std::size_t>(stepKey(a)), kb = static_cast<std::size_t>(stepKey(b));
    auto& keys = working_.SlotKeys[static_cast<std::size_t>(macroSlot_)];
    std::swap(keys[ka], keys[kb]);
    auto& waves = working_.SlotWaves[static_cast<std::size_t>(macroSlot_)];
    if (std::max(ka, kb) < waves.size()) std::swap(waves[ka], waves[kb]);
}

std::int32_t MacroKeysModel::moveUp(std::int32_t r) {
    if (!canMoveUp(r)) return r;
    swapSteps(r, r - 1);
    return r - 1;
}

std::int32_t MacroKeysModel::moveDown(std::int32_t r) {
    if (!canMoveDown(r)) return r;
    swapSteps(r, r + 1);
    return r + 1;
}

bool MacroKeysModel::clearStep(std::int32_t r) {
    core::SlotKey* s = stepAt(r);
    if (s == nullptr) return false;
    // Only the protocol index is dropped; the source text, id, description and parameters stay in
    // the key.
    s->LibIndex = -1;
    // A raw wave left behind would keep the step sending.
    clearWave(stepKey(r));
    return true;
}

bool MacroKeysModel::takeCodeKey(std::int32_t r, const core::CodeKey& key, std::string_view label) {
    if (step(r) == nullptr) return false;
    // A key counts as protocol code only when its index is inside the library; otherwise it needs
    // a raw wave of at least two durations, or it is refused.
    const bool protocol = key.LibIndex >= 0 && static_cast<std::size_t>(key.LibIndex) < library_.size();
    if (!protocol && key.Wave.durations01us.size() < 2) return false;
    core::CodeKey named = key;
    // Example: name "Power" with label "TV" gives "Power(TV)".
    named.Name = key.Name + "(" + std::string(label) + ")";
    // A protocol key drops the step's old wave, and a raw key drops the step's protocol index,
    // before StoreKeyInSlot writes the key.
    if (protocol)
        clearWave(stepKey(r));
    else
        stepAt(r)->LibIndex = -1;
    core::StoreKeyInSlot(working_, macroSlot_, stepKey(r), named, library_);
    return true;
}

bool MacroKeysModel::takeSlotKey(std::int32_t r, std::int32_t s, std::int32_t j) {
    // The source slot must be below SlotCount, and j must lie inside that slot's keys.
    if (step(r) == nullptr || s < 0 || s >= working_.SlotCount || j < 0) return false;
    const auto& keys = working_.SlotKeys[static_cast<std::size_t>(s)];
    if (static_cast<std::size_t>(j) >= keys.size()) return false;
    // Example: source "Vol+" in a slot named "TV" gives "Vol+(TV)", which is later cut by
    // fitSource.
    const std::string source =
        keys[static_cast<std::size_t>(j)].Source + "(" + working_.SlotName[static_cast<std::size_t>(s)] + ")";
    // The step's delay is saved before CopySlotKey and put back afterwards, so taking a key keeps
    // the step's timing.
    const std::int16_t delay = step(r)->MacroDelay;
    core::CopySlotKey(working_, s, j, macroSlot_, stepKey(r));
    stepAt(r)->Source = fitSource(source);
    stepAt(r)->MacroDelay = delay;
    return true;
}

bool MacroKeysModel::changed() const {
    if (macroSlot_ < 0) return false;
    const auto m = static_cast<std::size_t>(macroSlot_);
    // Only the macro slot is compared; any other slot in working_ is ignored.
    return !(working_.SlotKeys[m] == original_.SlotKeys[m]) ||
           working_.SlotWaves[m] != original_.SlotWaves[m];
}

// project may be any project with the same slot layout; both vectors of the macro slot are
// replaced whole, and markSlotEdited flags the slot and resets HistoryMark.
void MacroKeysModel::commit(core::Project& project) const {
    if (!changed()) return;
    const auto m = static_cast<std::size_t>(macroSlot_);
    project.SlotKeys[m] = working_.SlotKeys[m];
    project.SlotWaves[m] = working_.SlotWaves[m];
    markSlotEdited(project, macroSlot_);
}

} // namespace ir::main
