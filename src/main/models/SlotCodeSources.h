#pragma once
// Where a key grid's codes come from and go to: a key taken from the code chooser or copied from
// another slot, a whole code set, a device text file in or out, the user database. Every change
// marks the project as changed (HistoryMark -1) so the next Program keeps a history entry and
// closing asks; a failed import leaves the slot exactly as it was.

#include "core/CodeKey.h"
#include "core/DeviceTextFormat.h"
#include "core/DeviceTextLoader.h"
#include "core/KeyNameStore.h"
#include "core/Project.h"
#include "core/UserDatabase.h"
#include "engine/ProtocolLibrary.h"
#include "main/models/AssignSourceModel.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::main {

// A slot key's source: "name(label)", cut to the field's 32 characters.
std::string chosenKeySource(std::string_view keyName, std::string_view label);

// Key X of a chosen code set into model key K of the slot; the slot becomes hand-edited (state 2).
// False (nothing changed) when X holds neither a library protocol nor a wave.
bool takeChosenKey(core::Project& info, std::int64_t slot, std::int64_t k, const core::CodeKey& x,
                   std::string_view label, const engine::ProtocolList& library);

// Key I of slot From into model key K of the slot, with "source(slot name label)" as its source.
bool copyKeyFromSlot(core::Project& info, std::int64_t slot, std::int64_t k, std::int64_t from,
                     std::int64_t i, std::string_view label);

// A whole code set from the chooser for the upper grid: placed by name, with its brand, model,
// device type and code name. A factory code set (codeNo >= 0) makes the slot unedited (state 0).
struct WholeCodeSet {
    core::CodeKeys keys;
    std::string brand, model, device, codeName;
    std::int32_t codeNo = -1;
    bool factory = false;
};
bool takeWholeCodeSet(core::Project& info, std::int64_t slot, WholeCodeSet code,
                      const core::KeyNameStore& names, const engine::ProtocolList& library);
// The same header without placing keys (the learning slot places its keys through the assignment).
void setCodeSetHeader(core::Project& info, std::int64_t slot, const WholeCodeSet& code);

// The lower grid's assignment of a code set's keys to its learnable keys: the rows to show, and
// the chosen rows stored after OK (the slot's keys cleared first).
void fillLearnAssignment(core::Project& info, std::int64_t slot, core::CodeKeys keys,
                         const core::KeyNameStore& names, const engine::ProtocolList& library,
                         AssignSourceModel& model);
bool storeLearnAssignment(core::Project& info, std::int64_t slot, const core::CodeKeys& keys,
                          const AssignSourceModel& model, const engine::ProtocolList& library);

// Reading a device text file for a slot. Pronto files are loaded into the slot at once (either
// grid); other files give their keys and header, which the caller places.
struct SlotImport {
    core::DeviceTextResult result = core::DeviceTextResult::Ok;
    bool pronto = false;
    std::int32_t faultLine = 0; // 1-based line of the file that stopped the reading; 0 = none
    core::CodeKeys keys;
    std::string brand, model, device;
    bool universal = false;
    // Pronto keys a learning slot left out (on keys only the code grid shows), by name.
    std::vector<std::string> notPlaced;
};
// Pronto files change the slot only when they load; other files never change it here.
SlotImport importSlotFile(core::Project& info, std::int64_t slot, const std::filesystem::path& file,
                          const core::DeviceTextLoader& loader, const engine::ProtocolList& library);
// The upper grid's placement of a read device file: keys, header, code number "File".
void placeImportedFile(core::Project& info, std::int64_t slot, SlotImport import,
                       const core::KeyNameStore& names, const engine::ProtocolList& library);
// The message of a failed import, naming the line at fault when there is one.
std::string importFailureText(const SlotImport& import, std::string_view tooManyText);

// The slot as a device text file (its device type, brand and model in the header); macroSteps:
// keys 0 to 39 under their own index, as the macro steps are kept.
bool exportSlotFile(const core::Project& info, std::int64_t slot, const std::filesystem::path& file,
                    const engine::ProtocolList& library, bool macroSteps = false);

// The slot into the user database: replaces the record of the same device type, brand and model
// (index), or appends. The record's index, or -1 when the file could not be written.
std::int32_t findSlotRecord(const core::Project& info, std::int64_t slot, const core::UserDatabase& db);
std::int32_t addSlotToMyDatabase(const core::Project& info, std::int64_t slot, std::int32_t index,
                                 const core::UserDatabase& db);
// The names of the slot's keys whose code is a learned raw wave: the user database holds protocol
// codes only, so addSlotToMyDatabase stores these keys without a code.
std::vector<std::string> rawKeysLeftOut(const core::Project& info, std::int64_t slot);

// The slot's device type, brand and model as typed in the slot-information dialog, cut to fit;
// a change marks the project as changed.
void setSlotInfo(core::Project& info, std::int64_t slot, std::string_view device, std::string_view brand,
                 std::string_view model);

} // namespace ir::main
