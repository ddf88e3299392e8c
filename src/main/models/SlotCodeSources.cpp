/*
 * Changes one slot of a core::Project from the places its codes come from, and writes it out to a
 * device text file or the user database. Key placement goes through core::KeyPlacement: by name
 * for whole code sets and universal files, by index for other files, and by matching against a
 * table for the learning grid. Imports take two steps: importSlotFile reads the file, and for
 * non-Pronto files the caller then calls placeImportedFile or shows importFailureText.
 * fillLearnAssignment builds the rows, and storeLearnAssignment later stores them; both need the
 * same key list. The writing steps end by setting HistoryMark to -1.
 */
#include "main/models/SlotCodeSources.h"

#include "base/TextCodec.h"
#include "core/DeviceTextReader.h"
#include "core/DeviceTextWriter.h"
#include "core/KeyCareFile.h"
#include "core/KeyPlacement.h"
#include "core/SlotEditing.h"
#include "core/SlotExport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ir::main {

namespace {

// Casts straight to size_t, so a negative value wraps to a huge index; callers check the sign
// first.
std::size_t index(std::int64_t i) {
    return static_cast<std::size_t>(i);
}

// The sign tests come before each cast and && stops at the first false, so slot -1 or k -1 fails
// here instead of wrapping.
bool validKey(const core::Project& info, std::int64_t slot, std::int64_t k) {
    return slot >= 0 && index(slot) < info.SlotKeys.size() && k >= 0 &&
           index(k) < info.SlotKeys[index(slot)].size();
}

// No bounds check; every caller has already checked slot.
void markEdited(core::Project& info, std::int64_t slot) {
    info.SlotState[index(slot)] = 2;
    info.HistoryMark = -1;
}

// The 1-based number of the first key line that did not read; 0 when there is none to name.
std::int32_t FirstUnreadKeyLine(const core::DeviceTextLines& lines, const engine::ProtocolList& library) {
    // A file longer than the line limit names the first line past it: with a limit of N, the
    // answer is N + 1.
    if (lines.size() > core::kMaxDeviceTextLines)
        return static_cast<std::int32_t>(core::kMaxDeviceTextLines) + 1;
    // Key lines only follow the button-count line; a file without one has no line to name.
    const std::int32_t countLine = core::IndexOfLineName(lines, core::kButtonCountName);
    if (countLine < 0) return 0;
    for (std::size_t i = core::LineAfter(countLine); i < lines.size(); ++i) {
        // Lines without '=' are not key lines and are passed over.
        if (lines[i].find('=') == std::string::npos) continue;
        core::CodeKey key;
        // i counts from 0, so the third line (i = 2) is reported as 3.
        if (!core::ParseProtocolKeyLine(lines[i], library, key)) return static_cast<std::int32_t>(i) + 1;
    }
    return 0;
}

// Reads in binary and stops at kMaxDeviceFileBytes, so a huge file is cut off rather than read
// whole; a file that cannot be opened gives no bytes to decode.
core::DeviceTextLines ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    char c = 0;
    while (bytes.size() < core::kMaxDeviceFileBytes && in.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    return core::DecodeDeviceTextLines(bytes);
}

// No bounds check on slot; the slot's photo is dropped, and each text is cut to its own field
// capacity.
void setHeader(core::Project& info, std::int64_t slot, std::string_view brand, std::string_view model,
               std::string_view device, std::string_view codeName) {
    const std::size_t s = index(slot);
    info.SlotPhoto[s].clear();
    info.Brand[s] = core::CutShortString(brand, core::kSlotBrandCapacity);
    info.Model[s] = core::CutShortString(model, core::kSlotModelCapacity);
    info.Device[s] = core::CutShortString(device, core::kSlotDeviceCapacity);
    info.CodeNumber[s] = core::CutShortString(codeName, core::kSlotCodeNumberCapacity);
}

} // namespace

// For example, "Power" and "TV" give "Power(TV)", and the result is then cut to kSourceCapacity.
std::string chosenKeySource(std::string_view keyName, std::string_view label) {
    std::string text(keyName);
    text += '(';
    text += label;
    text += ')';
    return core::CutShortString(text, core::kSourceCapacity);
}

bool takeChosenKey(core::Project& info, std::int64_t slot, std::int64_t k, const core::CodeKey& x,
                   std::string_view label, const engine::ProtocolList& library) {
    // A key outside the slot's grid is refused before anything is touched.
    if (!validKey(info, slot, k)) return false;
    // The key counts as a protocol key only when LibIndex names an entry of this library.
    const bool protocol = x.LibIndex >= 0 && index(x.LibIndex) < library.size();
    // A wave needs at least two durations; without one of these, false returns and the slot is
    // left unchanged.
    if (!protocol && x.Wave.durations01us.size() < 2) return false;
    if (!protocol) {
        // The key's own protocol goes, so the row shows the wave.
        info.SlotKeys[index(slot)][index(k)].LibIndex = -1;
    }
    core::StoreKeyInSlot(info, slot, k, x, library);
    // Set after StoreKeyInSlot, so the row keeps the chooser's key name and label.
    info.SlotKeys[index(slot)][index(k)].Source = chosenKeySource(x.Name, label);
    markEdited(info, slot);
    return true;
}

bool copyKeyFromSlot(core::Project& info, std::int64_t slot, std::int64_t k, std::int64_t from,
                     std::int64_t i, std::string_view label) {
    if (!validKey(info, slot, k) || !validKey(info, from, i)) return false;
    // Taken from the from-key before the copy, so the new text is built from that key's source as
    // it was.
    const std::string source = info.SlotKeys[index(from)][index(i)].Source;
    core::CopySlotKey(info, from, i, slot, k);
    // No separator goes between slot name and label: source "Power(TV)", slot name "A" and label
    // "x" give "Power(TV)(Ax)".
    info.SlotKeys[index(slot)][index(k)].Source = core::CutShortString(
        source + "(" + info.SlotName[index(from)] + std::string(label) + ")", core::kSourceCapacity);
    markEdited(info, slot);
    return true;
}

bool takeWholeCodeSet(core::Project& info, std::int64_t slot, WholeCodeSet code,
                      const core::KeyNameStore& names, const engine::ProtocolList& library) {
    // An empty code set is refused and the slot is left alone.
    if (slot < 0 || index(slot) >= info.SlotKeys.size() || code.keys.empty()) return false;
    core::KeyPlacement(info, names, library).AssignKeysByName(code.keys, slot);
    setCodeSetHeader(info, slot, code);
    return true;
}

void setCodeSetHeader(core::Project& info, std::int64_t slot, const WholeCodeSet& code) {
    setHeader(info, slot, code.brand, code.model, code.device, code.codeName);
    // Only a factory code set changes CodeSetId, narrowed to 16 bits, and SlotState; other sets
    // keep both as they were.
    if (code.factory) {
        info.CodeSetId[index(slot)] = static_cast<std::int16_t>(code.codeNo);
        info.SlotState[index(slot)] = 0;
    }
    info.HistoryMark = -1;
}

void fillLearnAssignment(core::Project& info, std::int64_t slot, core::CodeKeys keys,
                         const core::KeyNameStore& names, const engine::ProtocolList& library,
                         AssignSourceModel& model) {
    // The model is reset, so rows from an earlier fill never remain.
    model = AssignSourceModel{};
    core::ModelTableKeys table;
    // Only learnable model keys go into the table. Kind carries the model-key index m, and KeyId
    // starts free.
    for (std::size_t m = 0; m < info.Keys.size(); ++m) {
        if (info.Keys[m].Learnable == 0) continue;
        core::ModelTableKey entry = info.Keys[m];
        entry.KeyId = core::kTableEntryFree;
        entry.Kind = static_cast<std::int8_t>(m);
        table.push_back(entry);
    }
    // After matching, an entry whose KeyId is below the key count is read as matched to that key;
    // any other value gives an unassigned row.
    core::KeyPlacement(info, names, library).MatchKeysToTable(keys, slot, table);
    std::vector<std::string> shown;
    // Spaces are trimmed from both ends. A name that ends up empty is shown by its position, so
    // key 3 named "  " shows as "null3".
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string name = keys[i].Name;
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        while (!name.empty() && name.front() == ' ')
            name.erase(name.begin());
        shown.push_back(name.empty() ? "null" + std::to_string(i) : name);
    }
    model.setSourceKeys(shown);
    // Kind is a signed byte: the model-key index is read back unsigned.
    for (const core::ModelTableKey& entry : table) {
        // For example, model key 200 is stored in the byte as -56 and read back here as 200.
        const std::int32_t modelKey = static_cast<std::uint8_t>(entry.Kind);
        if (entry.KeyId < shown.size())
            model.addRow(entry.Name, modelKey, shown[entry.KeyId], entry.KeyId);
        else
            model.addRow(entry.Name, modelKey);
    }
}

bool storeLearnAssignment(core::Project& info, std::int64_t slot, const core::CodeKeys& keys,
                          const AssignSourceModel& model, const engine::ProtocolList& library) {
    if (slot < 0 || index(slot) >= info.SlotKeys.size()) return false;
    // The slot's keys are cleared first, so model keys with no chosen row end up empty.
    core::ClearSlotKeys(info, slot, false);
    for (const AssignSourceRow& row : model.rows()) {
        // assignedIndex indexes keys, so keys must be the list given to fillLearnAssignment; rows
        // without a key, or past the list's end, are skipped.
        if (row.assignedIndex < 0 || index(row.assignedIndex) >= keys.size()) continue;
        core::StoreKeyInSlot(info, slot, row.modelKey, keys[index(row.assignedIndex)], library);
    }
    info.HistoryMark = -1;
    return true;
}

SlotImport importSlotFile(core::Project& info, std::int64_t slot, const std::filesystem::path& file,
                          const core::DeviceTextLoader& loader, const engine::ProtocolList& library) {
    SlotImport import;
    // The format name is compared without regard to ASCII case. Pronto files are loaded straight
    // into the slot by the loader, and the project is marked changed only when the load is Ok.
    if (base::equalsIgnoreAsciiCase(core::ReadDeviceFileFormat(file), core::kProntoTextFormat)) {
        import.pronto = true;
        import.result = loader.LoadDeviceFileIntoSlot(info, file, slot, &import.notPlaced);
        if (import.result == core::DeviceTextResult::Ok) info.HistoryMark = -1;
        return import;
    }
    import.result = core::ReadDeviceFile(file, import.brand, import.model, import.universal, import.keys,
                                         import.device, library);
    // The fault line is looked up only for these two results, by reading the file a second time.
    if (import.result == core::DeviceTextResult::NoKeys ||
        import.result == core::DeviceTextResult::TooManyLines)
        import.faultLine = FirstUnreadKeyLine(ReadLines(file), library);
    return import;
}

void placeImportedFile(core::Project& info, std::int64_t slot, SlotImport import,
                       const core::KeyNameStore& names, const engine::ProtocolList& library) {
    core::KeyPlacement placement(info, names, library);
    // Universal files are matched to model keys by name, others by position.
    if (import.universal)
        placement.AssignKeysByName(import.keys, slot);
    else
        placement.AssignKeysByIndex(import.keys, slot);
    // The slot gets the code number kFileCodeNumber and CodeSetId -1, and its stored waves are
    // dropped.
    setHeader(info, slot, import.brand, import.model, import.device, core::kFileCodeNumber);
    info.CodeSetId[index(slot)] = -1;
    info.SlotWaves[index(slot)].clear();
    info.HistoryMark = -1;
}

std::string importFailureText(const SlotImport& import, std::string_view tooManyText) {
    // TooManyParams uses the caller's text; any other result gives its numeric value, e.g. "File
    // error code:3". A faultLine of 12 then adds "\nLine 12".
    std::string text = import.result == core::DeviceTextResult::TooManyParams
                           ? std::string(tooManyText)
                           : "File error code:" + std::to_string(static_cast<std::int32_t>(import.result));
    if (import.faultLine > 0) text += "\nLine " + std::to_string(import.faultLine);
    return text;
}

bool exportSlotFile(const core::Project& info, std::int64_t slot, const std::filesystem::path& file,
                    const engine::ProtocolList& library, bool macroSteps) {
    core::CodeKeys keys;
    // macroSteps chooses ExportSlotKeys40; otherwise ExportSlotKeys with false.
    if (macroSteps)
        core::ExportSlotKeys40(info, slot, keys);
    else
        core::ExportSlotKeys(info, slot, keys, false);
    const std::size_t s = index(slot);
    // The file's header comes from the slot's device, brand and model fields.
    return core::SaveDeviceFile(keys, file, info.Device[s], info.Brand[s], info.Model[s], library);
}

std::int32_t findSlotRecord(const core::Project& info, std::int64_t slot, const core::UserDatabase& db) {
    core::UserCodeSets items;
    // Any load result but Ok gives -1 rather than searching a partial list.
    if (db.LoadMyDatabase(items) != core::MyDatabaseResult::Ok) return -1;
    return core::FindMyDatabaseItemForSlot(info, slot, items);
}

std::int32_t addSlotToMyDatabase(const core::Project& info, std::int64_t slot, std::int32_t index,
                                 const core::UserDatabase& db) {
    core::UserCodeSets items;
    const core::MyDatabaseResult loaded = db.LoadMyDatabase(items);
    // A damaged file is never written over; a missing one starts empty.
    if (loaded != core::MyDatabaseResult::Ok) return -1;
    // The loaded records are handed on, so the store works on the file's current contents.
    return db.StoreSlotInMyDatabase(info, slot, index, items);
}

std::vector<std::string> rawKeysLeftOut(const core::Project& info, std::int64_t slot) {
    std::vector<std::string> names;
    // A slot index that IsSlotIndex rejects gives an empty list.
    if (!core::IsSlotIndex(slot)) return names;
    const std::size_t s = index(slot);
    const auto& waves = info.SlotWaves[s];
    // Only keys within the placeable count, kMyDbMaxKeys and the slot's wave list are looked at.
    const std::size_t count = std::min(core::PlaceableKeyCount(info, slot), core::kMyDbMaxKeys);
    for (std::size_t k = 0; k < count && k < waves.size(); ++k) {
        const core::SlotKey& key = info.SlotKeys[s][k];
        // Keys with a library protocol, or with no wave, are skipped; only raw-wave keys are
        // named.
        if (key.LibIndex >= 0 || waves[k].durations01us.empty()) continue;
        // The key's source names it when there is one, else the model key's own name.
        names.push_back(key.Source.empty() ? info.Keys[k].Name : key.Source);
    }
    return names;
}

void setSlotInfo(core::Project& info, std::int64_t slot, std::string_view device, std::string_view brand,
                 std::string_view model) {
    const std::size_t s = index(slot);
    const std::string d = core::CutShortString(device, core::kSlotDeviceCapacity);
    const std::string b = core::CutShortString(brand, core::kSlotBrandCapacity);
    const std::string m = core::CutShortString(model, core::kSlotModelCapacity);
    // The cut values are compared with what is stored, so typing the same text again does not mark
    // the project changed.
    if (d == info.Device[s] && b == info.Brand[s] && m == info.Model[s]) return;
    info.Device[s] = d;
    info.Brand[s] = b;
    info.Model[s] = m;
    info.HistoryMark = -1;
}

} // namespace ir::main
