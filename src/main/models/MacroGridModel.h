#pragma once
// The macro key grid: one tab per macro key of the model, one row per step (1 .. 5). The steps
// live in the macro slot (slot 1); step j of the macro key with key id d is the slot key
// d - 57 + 8 x (j - 1). Fixed steps (data/macfixed.cod) are written into the slot at every
// refresh, and a step that holds a code at the refresh is read-only until the next one. Edits go
// straight into the project; each marks the slot as edited and the project as changed.

#include "core/CodeKey.h"
#include "core/CoreState.h"
#include "core/DeviceTextFormat.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/Project.h"
#include "device/image/LearningBlocksSlots.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"
#include "main/models/MacroSteps.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::main {

// The grid's columns.
enum MacroGridColumn : std::int32_t {
    kMacColIndicator = 0,
    kMacColStep = 1,
    kMacColProtocol = 2,
    kMacColDescription = 3,
    kMacColSource = 4,
    kMacColTest = 5,
    kMacColLibrary = 6,
    kMacColCopy = 7,
    kMacColFirstParam = 8, // parameter n (1 .. 8) in column 7 + n
    kMacColCount = 16,
};

inline constexpr std::string_view kRawProtocolId = "PIDAUTO";
inline constexpr std::string_view kRawDescription = "unknow";

struct MacroGridRow {
    std::int32_t slotKey = -1; // -1: the slot has no such key
    bool editable = true;
    bool hasProtocol = false;
    bool rawWave = false;
    std::string protocolId;
    std::string description;
    std::string source;
    std::vector<std::string> params; // one text per user parameter of the protocol
};

// The outcome of an edit: accepted, or refused with the language text that says why (0 when the
// cell simply takes no edit).
struct MacroEdit {
    bool accepted = false;
    std::int32_t messageNumber = 0;
};

// A whole code for the macro slot (the whole-slot code chooser): its keys carry their step
// indexes as KeyIndex.
struct MacroSlotCode {
    core::CodeKeys keys;
    std::string brand, model, device, codeName;
    std::int64_t codeNo = -1;
    bool factory = false; // a code set of the factory database: the slot is unedited again
};

// The fixed steps of the program folder's data/macfixed.cod; none when it is missing or damaged.
core::CodeKeys loadFixedMacroSteps(const std::filesystem::path& file, const engine::ProtocolList& library);

class MacroGridModel {
  public:
    static constexpr std::int32_t kSlot = 1;

    MacroGridModel(core::Project& project, const engine::ProtocolList& library,
                   const core::KeyNameStore& names);

    void setFixedSteps(core::CodeKeys steps) { fixedSteps_ = std::move(steps); }

    // The model's macro keys become the tabs; tab 0 is current.
    void buildMacroTabs();
    const std::vector<MacroKeyTab>& tabs() const { return tabs_; }
    std::int32_t currentTab() const { return currentTab_; }
    // Shows another tab (pageToGrid); false for an index outside the tabs.
    bool setCurrentTab(std::int32_t tab);

    // Writes the fixed steps, decides which steps are read-only and fills the rows.
    void pageToGrid();
    // Row r (1 .. 5) of the current tab.
    const MacroGridRow& row(std::int32_t r) const;
    // Parameter columns shown: the most user parameters of any row's protocol.
    std::int32_t widestParamCount() const;

    bool canEditCell(std::int32_t r, std::int32_t column) const;
    MacroEdit setProtocolText(std::int32_t r, std::string_view text);
    MacroEdit setParamText(std::int32_t r, std::int32_t n, std::string_view text); // n from 1
    MacroEdit setSourceText(std::int32_t r, std::string_view text);

    bool canMoveUp(std::int32_t r) const;
    bool canMoveDown(std::int32_t r) const;
    bool moveUp(std::int32_t r);
    bool moveDown(std::int32_t r);
    bool canDelete(std::int32_t r) const;
    bool deleteStep(std::int32_t r);

    // Clipboard text of rows first .. last: protocol id, description, source, three empty button
    // cells, then the parameters, separated by TABs, one line per row.
    std::string copyRows(std::int32_t first, std::int32_t last) const;
    // Copies, then empties the rows; refused (false, nothing changed) when any row is read-only.
    bool cutRows(std::int32_t first, std::int32_t last, std::string& text);
    // Pastes a block from column 2 of row r on: known protocol ids exactly as pasted, any source
    // text, hexadecimal parameters; read-only rows and unknown ids are skipped. Rows changed.
    std::int32_t paste(std::int32_t r, std::string_view text);

    // A key of a code (code library, learned wave) into the step of row r; false on a read-only
    // step or a key that holds neither a protocol nor a wave.
    bool storeKey(std::int32_t r, const core::CodeKey& key);
    // As storeKey, also over a read-only step: the key the user chose for it in the code chooser.
    bool replaceStep(std::int32_t r, const core::CodeKey& key);
    // A wave the programmer learned (0.1 us, carrier in Hz), recognised with retries, into the
    // step of row r as storeKey does: the best match, or the raw wave.
    bool learnWave(std::int32_t r, const engine::Int32List& durations01us, std::int32_t carrierHz,
                   engine::EngineState& engine, const core::CoreState& core,
                   const core::MessageReporter& reporter);
    // Key j of slot s copied into the step of row r (read-only or not), with the source slot's
    // name in brackets.
    bool copyFromSlot(std::int32_t r, std::int32_t s, std::int32_t j);

    // The whole slot replaced by a code's steps (macro keys included), then shown again.
    void assignWholeCode(const MacroSlotCode& code);
    // A device file's steps into the slot; a file that does not read, or holds no key, leaves the
    // slot as it was and gives its result.
    core::DeviceTextResult importFile(const std::filesystem::path& file);
    // Keys 0 .. 39 of the slot, each with its own index as KeyIndex (export and upload).
    core::CodeKeys exportKeys() const;

    // The learning memory read back: the slot emptied (its photo too), each step given the block
    // of its key, then the current tab shown again.
    void readLearnMemory(std::span<const std::uint8_t> memory, engine::EngineState& engine,
                         const core::CoreState& core, const core::MessageReporter& reporter);
    // The steps as learning blocks with their word addresses (filledBlocks 0: no step holds a code).
    device::LearnImage learnImage(engine::EngineState& engine, const core::CoreState& core) const;

    // Per shown learnable model key below KeysPerGrid, in order: its macro holds a first step.
    std::vector<bool> keyTicks() const;

  private:
    MacroGridRow makeRow(std::int32_t slotKey, bool editable) const;
    void refreshRow(std::int32_t r);
    bool validRow(std::int32_t r) const { return r >= 1 && r <= kMacroStepCount; }
    core::SlotKey* stepKey(std::int32_t r);
    void swapSteps(std::int32_t a, std::int32_t b);
    void clearStep(std::int32_t r);

    core::Project& project_;
    const engine::ProtocolList& library_;
    const core::KeyNameStore& names_;
    core::CodeKeys fixedSteps_;
    std::vector<MacroKeyTab> tabs_;
    std::vector<std::array<bool, kMacroStepCount>> editable_;
    std::array<MacroGridRow, kMacroStepCount> rows_{};
    std::int32_t currentTab_ = 0;
};

} // namespace ir::main
