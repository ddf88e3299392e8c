/*
 * Keeps a five-row view of the macro slot's steps for the current macro-key tab and applies grid
 * edits, moves, clipboard text, learned waves and whole-code loads straight to the project.
 * pageToGrid is the refresh point: it rewrites the fixed steps into the slot, recomputes per tab
 * which steps are editable, and rebuilds rows_. Each edit reads its rows back through refreshRow,
 * and edit methods find their slot key through the shown row, so tabs and a refresh must exist
 * before any edit works.
 */
#include "main/models/MacroGridModel.h"

#include "core/DecodeRetries.h"
#include "core/DeviceTextLoader.h"
#include "core/DeviceTextReader.h"
#include "core/KeyPlacement.h"
#include "core/SlotEditing.h"
#include "core/SlotExport.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "main/models/LearnedCodeKey.h"

#include <algorithm>
#include <sstream>

namespace ir::main {

namespace {

// Splits at every separator and keeps empty parts: "a\t\tb" gives "a", "", "b", and an empty text
// gives one empty part.
std::vector<std::string> SplitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

} // namespace

// Any result other than Ok gives no keys; the brand, model and device read from the file are
// dropped.
core::CodeKeys loadFixedMacroSteps(const std::filesystem::path& file, const engine::ProtocolList& library) {
    std::string brand, model, device;
    bool universal = false;
    core::CodeKeys keys;
    if (core::ReadDeviceFile(file, brand, model, universal, keys, device, library) !=
        core::DeviceTextResult::Ok)
        return {};
    return keys;
}

MacroGridModel::MacroGridModel(core::Project& project, const engine::ProtocolList& library,
                               const core::KeyNameStore& names)
    : project_(project), library_(library), names_(names) {}

void MacroGridModel::buildMacroTabs() {
    tabs_ = macroKeyTabs(project_);
    // All steps start editable; the next pageToGrid replaces these flags.
    editable_.assign(tabs_.size(), std::array<bool, kMacroStepCount>{true, true, true, true, true});
    currentTab_ = 0;
}

// Refuses without touching currentTab_; on success the rows are rebuilt, which also rewrites the
// fixed steps.
bool MacroGridModel::setCurrentTab(std::int32_t tab) {
    if (tab < 0 || static_cast<std::size_t>(tab) >= tabs_.size()) return false;
    currentTab_ = tab;
    pageToGrid();
    return true;
}

void MacroGridModel::pageToGrid() {
    // With no tabs the rows stay default (slotKey -1), so every edit method refuses.
    rows_ = {};
    if (tabs_.empty()) return;
    // Fixed steps are written before the flags are computed, so they take part in deciding which
    // steps are read-only.
    core::KeyPlacement(project_, names_, library_).AssignMacroKeys(fixedSteps_, kSlot);
    // A step that gets a code after this point stays editable until the next refresh.
    for (std::size_t t = 0; t < tabs_.size(); ++t)
        for (std::int32_t j = 1; j <= kMacroStepCount; ++j)
            editable_[t][static_cast<std::size_t>(j - 1)] =
                !core::IsKeyAssigned(project_, kSlot, macroStepKey(tabs_[t].base, j));
    for (std::int32_t r = 1; r <= kMacroStepCount; ++r)
        refreshRow(r);
}

MacroGridRow MacroGridModel::makeRow(std::int32_t slotKey, bool editable) const {
    MacroGridRow row;
    row.editable = editable;
    const auto& keys = project_.SlotKeys[kSlot];
    // A step key outside the slot's key list leaves slotKey -1, which the edit methods read as no
    // such key.
    if (slotKey < 0 || static_cast<std::size_t>(slotKey) >= keys.size()) return row;
    row.slotKey = slotKey;
    const core::SlotKey& key = keys[static_cast<std::size_t>(slotKey)];
    row.source = key.Source;
    // A protocol wins over a stored wave; a key with neither leaves both flags false and the texts
    // empty.
    if (key.LibIndex >= 0) {
        row.hasProtocol = true;
        row.protocolId = key.ProtocolId;
        row.description = key.Description;
        row.params = paramTexts(key, library_);
    } else if (hasRawWave(project_, kSlot, slotKey)) {
        row.rawWave = true;
        row.protocolId = std::string(kRawProtocolId);
        row.description = std::string(kRawDescription);
    }
    return row;
}

void MacroGridModel::refreshRow(std::int32_t r) {
    if (tabs_.empty() || !validRow(r)) return;
    // Rows always show the current tab; r counts from 1, so row r is rows_[r - 1].
    const auto t = static_cast<std::size_t>(currentTab_);
    rows_[static_cast<std::size_t>(r - 1)] =
        makeRow(macroStepKey(tabs_[t].base, r), editable_[t][static_cast<std::size_t>(r - 1)]);
}

const MacroGridRow& MacroGridModel::row(std::int32_t r) const {
    // An invalid row number gets a shared default row with slotKey -1, so callers need not check r
    // first.
    static const MacroGridRow none;
    return validRow(r) ? rows_[static_cast<std::size_t>(r - 1)] : none;
}

std::int32_t MacroGridModel::widestParamCount() const {
    std::size_t widest = 0;
    for (const MacroGridRow& r : rows_)
        widest = std::max(widest, r.params.size());
    return static_cast<std::int32_t>(widest);
}

// Null when there are no tabs, the row is invalid, or the slot has no such key.
core::SlotKey* MacroGridModel::stepKey(std::int32_t r) {
    if (tabs_.empty() || !validRow(r)) return nullptr;
    const MacroGridRow& shown = rows_[static_cast<std::size_t>(r - 1)];
    if (shown.slotKey < 0) return nullptr;
    return &project_.SlotKeys[kSlot][static_cast<std::size_t>(shown.slotKey)];
}

bool MacroGridModel::canEditCell(std::int32_t r, std::int32_t column) const {
    if (tabs_.empty() || !validRow(r)) return false;
    const MacroGridRow& shown = row(r);
    if (!shown.editable || shown.slotKey < 0) return false;
    // Protocol and source take text on any editable step; parameter columns only up to the shown
    // protocol's parameter count, so 3 parameters allow columns 8 to 10.
    if (column == kMacColProtocol || column == kMacColSource) return true;
    if (column >= kMacColFirstParam && column < kMacColCount)
        return shown.hasProtocol &&
               column - kMacColFirstParam < static_cast<std::int32_t>(shown.params.size());
    return false;
}

MacroEdit MacroGridModel::setProtocolText(std::int32_t r, std::string_view text) {
    if (!canEditCell(r, kMacColProtocol)) return {};
    core::SlotKey& key = *stepKey(r);
    const std::string id = completeProtocolId(text);
    // An empty id clears the protocol and all parameters; a key already without one is not marked
    // edited.
    if (id.empty()) {
        if (key.LibIndex < 0) return {true, 0};
        key.LibIndex = -1;
        key.Params = {};
    } else {
        // Typing the raw id over a raw-wave step keeps the wave and changes nothing.
        if (row(r).rawWave && id == kRawProtocolId) return {true, 0};
        const std::int32_t index = engine::FindProtocolIn(library_, id);
        if (index < 0) return {false, core::msg::kNoSuchProtocol};
        const auto& protocol = library_[static_cast<std::size_t>(index)].format->root().protocol();
        key.LibIndex = index;
        key.ProtocolId = core::FitShortString(protocol.protocolId, core::kProtocolIdCapacity);
        key.Description = core::FitShortString(protocol.description, core::kDescriptionCapacity);
        // Values typed for the old protocol stay for the parameters the new one has.
        for (std::size_t i = static_cast<std::size_t>(paramCountOf(library_, index)); i < key.Params.size();
             ++i)
            key.Params[i] = 0;
    }
    // Each accepted change of either branch marks the slot and redraws the row.
    markSlotEdited(project_, kSlot);
    refreshRow(r);
    return {true, 0};
}

MacroEdit MacroGridModel::setParamText(std::int32_t r, std::int32_t n, std::string_view text) {
    // Parameter n sits in column 7 + n, so n 1 is column 8; canEditCell also bounds n by the
    // parameter count.
    if (!canEditCell(r, kMacColFirstParam + n - 1)) return {};
    const auto value = parseHexParam(text);
    // Nothing is stored for text that is not hexadecimal.
    if (!value) return {false, core::msg::kNotHexNumber};
    stepKey(r)->Params[static_cast<std::size_t>(n - 1)] = *value;
    markSlotEdited(project_, kSlot);
    refreshRow(r);
    return {true, 0};
}

MacroEdit MacroGridModel::setSourceText(std::int32_t r, std::string_view text) {
    if (!canEditCell(r, kMacColSource)) return {};
    stepKey(r)->Source = fitSource(text);
    markSlotEdited(project_, kSlot);
    refreshRow(r);
    return {true, 0};
}

bool MacroGridModel::canMoveUp(std::int32_t r) const {
    // Both rows must be editable and exist in the slot, so a step never moves past a read-only
    // step.
    return r > 1 && validRow(r) && row(r).editable && row(r - 1).editable && row(r).slotKey >= 0 &&
           row(r - 1).slotKey >= 0;
}

bool MacroGridModel::canMoveDown(std::int32_t r) const {
    // Moving row r down is moving row r + 1 up.
    return r < kMacroStepCount && canMoveUp(r + 1);
}

void MacroGridModel::swapSteps(std::int32_t a, std::int32_t b) {
    // canMoveUp has checked both rows, so both slot keys are non-negative.
    const auto ka = static_cast<std::size_t>(row(a).slotKey), kb = static_cast<std::size_t>(row(b).slotKey);
    auto& keys = project_.SlotKeys[kSlot];
    std::swap(keys[ka], keys[kb]);
    // A step's raw wave is part of the step: it moves with it.
    auto& waves = project_.SlotWaves[kSlot];
    // Waves are swapped only when both indexes lie in the wave list.
    if (std::max(ka, kb) < waves.size()) std::swap(waves[ka], waves[kb]);
    markSlotEdited(project_, kSlot);
    refreshRow(a);
    refreshRow(b);
}

bool MacroGridModel::moveUp(std::int32_t r) {
    if (!canMoveUp(r)) return false;
    swapSteps(r, r - 1);
    return true;
}

bool MacroGridModel::moveDown(std::int32_t r) {
    if (!canMoveDown(r)) return false;
    swapSteps(r, r + 1);
    return true;
}

bool MacroGridModel::canDelete(std::int32_t r) const {
    const MacroGridRow& shown = row(r);
    return validRow(r) && !tabs_.empty() && shown.editable && (shown.hasProtocol || shown.rawWave);
}

void MacroGridModel::clearStep(std::int32_t r) {
    // The row must have a slot key: deleteStep ensures it through hasProtocol or rawWave, which
    // makeRow sets only for an existing key, and cutRows checks it directly.
    core::SlotKey& key = *stepKey(r);
    key.LibIndex = -1;
    key.Source.clear();
    // ProtocolId and Description keep their texts; LibIndex -1 makes makeRow ignore them.
    key.Params = {};
    auto& waves = project_.SlotWaves[kSlot];
    const auto k = static_cast<std::size_t>(row(r).slotKey);
    if (k < waves.size()) waves[k] = {};
    markSlotEdited(project_, kSlot);
    refreshRow(r);
}

bool MacroGridModel::deleteStep(std::int32_t r) {
    if (!canDelete(r)) return false;
    clearStep(r);
    return true;
}

std::string MacroGridModel::copyRows(std::int32_t first, std::int32_t last) const {
    std::ostringstream out;
    // Rows are clamped to 1 .. 5; first beyond last gives an empty string.
    for (std::int32_t r = std::max(first, 1); r <= std::min(last, kMacroStepCount); ++r) {
        const MacroGridRow& shown = row(r);
        // The three empty cells stand for the test, library and copy columns, so parameter 1 lands
        // in cell 6, column 8, when pasted.
        out << shown.protocolId << '\t' << shown.description << '\t' << shown.source << "\t\t\t";
        for (const std::string& p : shown.params)
            out << '\t' << p;
        out << '\n';
    }
    return out.str();
}

bool MacroGridModel::cutRows(std::int32_t first, std::int32_t last, std::string& text) {
    first = std::max(first, 1);
    last = std::min(last, kMacroStepCount);
    if (tabs_.empty() || first > last) return false;
    // All rows are checked before any is touched, so a refusal changes nothing.
    for (std::int32_t r = first; r <= last; ++r)
        if (!row(r).editable || row(r).slotKey < 0) return false;
    text = copyRows(first, last);
    for (std::int32_t r = first; r <= last; ++r)
        if (row(r).hasProtocol || row(r).rawWave || !row(r).source.empty()) clearStep(r);
    return true;
}

std::int32_t MacroGridModel::paste(std::int32_t r, std::string_view text) {
    if (tabs_.empty()) return 0;
    std::int32_t changed = 0;
    std::vector<std::string> lines = SplitOn(text, '\n');
    // A trailing newline leaves an empty last part, dropped so it does not take a row.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (std::string& line : lines) {
        if (!validRow(r)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A read-only or missing row is skipped but still takes its line, so later lines keep
        // their rows.
        if (canEditCell(r, kMacColProtocol)) {
            const std::vector<std::string> cells = SplitOn(line, '\t');
            // The copy lets only a real change count and mark the slot.
            core::SlotKey before = *stepKey(r);
            core::SlotKey& key = *stepKey(r);
            // Cell c of the line lands in grid column 2 + c.
            if (!cells.empty()) {
                const std::int32_t index = engine::FindProtocolIn(library_, cells[0]);
                // An unknown id or the raw id leaves the protocol as it was; the description cell
                // is never read.
                if (index >= 0 && cells[0] != kRawProtocolId) {
                    const auto& protocol =
                        library_[static_cast<std::size_t>(index)].format->root().protocol();
                    key.LibIndex = index;
                    key.ProtocolId = core::FitShortString(protocol.protocolId, core::kProtocolIdCapacity);
                    key.Description = core::FitShortString(protocol.description, core::kDescriptionCapacity);
                }
            }
            if (cells.size() > 2) key.Source = fitSource(cells[2]);
            // Parameters follow the protocol the key has after the paste: cell 6 + n holds
            // parameter n + 1; text that is not hexadecimal keeps the old value.
            const auto count = static_cast<std::size_t>(paramCountOf(library_, key.LibIndex));
            for (std::size_t n = 0; n < count; ++n) {
                const std::size_t c = kMacColFirstParam - kMacColProtocol + n;
                if (c >= cells.size()) break;
                if (const auto value = parseHexParam(cells[c])) key.Params[n] = *value;
            }
            if (!(key == before)) {
                markSlotEdited(project_, kSlot);
                ++changed;
            }
            refreshRow(r);
        }
        ++r;
    }
    return changed;
}

bool MacroGridModel::learnWave(std::int32_t r, const engine::Int32List& durations01us, std::int32_t carrierHz,
                               engine::EngineState& engine, const core::CoreState& core,
                               const core::MessageReporter& reporter) {
    const engine::RecognitionResults results = core::DecodeWaveWithRetries(
        engine.ProtocolLib, engine.IRDecoder, durations01us, carrierHz, true, core, reporter);
    return storeKey(
        r, LearnedCodeKey(library_, results, engine::RawWave{carrierHz, durations01us}, "(learned)"));
}

bool MacroGridModel::storeKey(std::int32_t r, const core::CodeKey& key) {
    // Unlike replaceStep, read-only steps are refused.
    if (!validRow(r) || !row(r).editable) return false;
    return replaceStep(r, key);
}

bool MacroGridModel::replaceStep(std::int32_t r, const core::CodeKey& key) {
    if (tabs_.empty() || !validRow(r) || row(r).slotKey < 0) return false;
    const auto k = static_cast<std::size_t>(row(r).slotKey);
    const bool protocol = key.LibIndex >= 0 && static_cast<std::size_t>(key.LibIndex) < library_.size();
    // Without a valid protocol index the key needs a wave of at least two durations, else nothing
    // changes.
    if (!protocol && key.Wave.durations01us.size() < 2) return false;
    core::SlotKey& target = project_.SlotKeys[kSlot][k];
    // A protocol key drops the step's stored wave; a wave key drops the old protocol first, since
    // makeRow shows a protocol over a wave.
    if (protocol) {
        auto& waves = project_.SlotWaves[kSlot];
        if (k < waves.size()) waves[k] = {};
    } else {
        target.LibIndex = -1;
    }
    core::StoreKeyInSlot(project_, kSlot, static_cast<std::int64_t>(k), key, library_);
    markSlotEdited(project_, kSlot);
    refreshRow(r);
    return true;
}

bool MacroGridModel::copyFromSlot(std::int32_t r, std::int32_t s, std::int32_t j) {
    // The user chose this key for this step: a step that holds a code is replaced too.
    if (tabs_.empty() || !validRow(r) || row(r).slotKey < 0) return false;
    // s must be a slot index and key j must hold a code in that slot.
    if (s < 0 || s >= project_.SlotCount || j < 0) return false;
    const auto& keys = project_.SlotKeys[static_cast<std::size_t>(s)];
    if (static_cast<std::size_t>(j) >= keys.size() || !core::IsKeyAssigned(project_, s, j)) return false;
    // Built before the copy: source "TV" from slot "Hall" gives "TV(Hall)", then fitted to the
    // field, replacing the copied Source.
    const std::string source =
        keys[static_cast<std::size_t>(j)].Source + "(" + project_.SlotName[static_cast<std::size_t>(s)] + ")";
    core::CopySlotKey(project_, s, j, kSlot, row(r).slotKey);
    project_.SlotKeys[kSlot][static_cast<std::size_t>(row(r).slotKey)].Source = fitSource(source);
    markSlotEdited(project_, kSlot);
    refreshRow(r);
    return true;
}

void MacroGridModel::assignWholeCode(const MacroSlotCode& code) {
    core::ClearSlotKeys(project_, kSlot, true);
    core::KeyPlacement(project_, names_, library_).AssignMacroKeys(code.keys, kSlot);
    project_.SlotPhoto[kSlot].clear();
    project_.Brand[kSlot] = core::FitShortString(code.brand, core::kSlotBrandCapacity);
    project_.Model[kSlot] = core::FitShortString(code.model, core::kSlotModelCapacity);
    project_.Device[kSlot] = core::FitShortString(code.device, core::kSlotDeviceCapacity);
    project_.CodeNumber[kSlot] = core::FitShortString(code.codeName, core::kSlotCodeNumberCapacity);
    // Only the low 16 bits are kept, as signed: codeNo 65535 becomes -1, 70000 becomes 4464.
    project_.CodeSetId[kSlot] = static_cast<std::int16_t>(static_cast<std::uint16_t>(code.codeNo & 0xFFFF));
    // Only a factory code set makes the slot unedited; other sources keep what it was.
    if (code.factory) project_.SlotState[kSlot] = core::kSlotFactoryOrEmpty;
    project_.HistoryMark = -1;
    pageToGrid();
}

core::DeviceTextResult MacroGridModel::importFile(const std::filesystem::path& file) {
    std::string brand, model, device;
    bool universal = false;
    core::CodeKeys keys;
    const core::DeviceTextResult result =
        core::ReadDeviceFile(file, brand, model, universal, keys, device, library_);
    // A failed read or an empty file returns before the slot is cleared, so the slot keeps its
    // keys.
    if (result != core::DeviceTextResult::Ok || keys.empty()) return result;
    core::ClearSlotKeys(project_, kSlot, true);
    core::KeyPlacement(project_, names_, library_).AssignMacroKeys(keys, kSlot);
    project_.Brand[kSlot] = core::FitShortString(brand, core::kSlotBrandCapacity);
    project_.Model[kSlot] = core::FitShortString(model, core::kSlotModelCapacity);
    project_.Device[kSlot] = core::FitShortString(device, core::kSlotDeviceCapacity);
    project_.CodeNumber[kSlot] = std::string(core::kFileCodeNumber);
    project_.CodeSetId[kSlot] = -1;
    project_.HistoryMark = -1;
    pageToGrid();
    return result;
}

void MacroGridModel::readLearnMemory(std::span<const std::uint8_t> memory, engine::EngineState& engine,
                                     const core::CoreState& core, const core::MessageReporter& reporter) {
    core::ClearSlotKeys(project_, kSlot, true);
    project_.SlotPhoto[kSlot].clear();
    device::SplitMacroLearnImage(memory, project_, device::CurrentLearnLayout(core), kSlot, engine, core,
                                 reporter);
    project_.HistoryMark = -1;
    pageToGrid();
}

device::LearnImage MacroGridModel::learnImage(engine::EngineState& engine,
                                              const core::CoreState& core) const {
    return device::BuildMacroLearnImage(project_, device::CurrentLearnLayout(core), kSlot, engine);
}

core::CodeKeys MacroGridModel::exportKeys() const {
    core::CodeKeys keys;
    core::ExportSlotKeys40(project_, kSlot, keys);
    return keys;
}

std::vector<bool> MacroGridModel::keyTicks() const {
    std::vector<bool> ticks;
    // Model keys are walked up to KeysPerGrid or the table's size, whichever is smaller.
    const std::size_t last = std::min<std::size_t>(project_.KeysPerGrid, project_.Keys.size());
    for (std::size_t i = 0; i < last; ++i) {
        const core::ModelTableKey& key = project_.Keys[i];
        // Hidden or non-learnable keys get no entry.
        if (key.Shown == 0 || key.Learnable == 0) continue;
        // A key id below kFirstMacroKeyId gives a negative index and an unticked entry that still
        // keeps its place in the order.
        const std::int32_t index = static_cast<std::int32_t>(key.KeyId) - kFirstMacroKeyId;
        ticks.push_back(index >= 0 && core::IsKeyAssigned(project_, kSlot, index));
    }
    return ticks;
}

} // namespace ir::main
