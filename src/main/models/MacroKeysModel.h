#pragma once
// The macro key dialog: for each macro key of the model its five steps in the macro slot (the
// last slot), each a key name, a protocol and up to eight parameters. Steps are typed in, copied
// from a key of a project slot or of a code, moved or cleared. The model works on a copy of the
// project; commit() writes the macro slot back, so Cancel leaves the slots as they were.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"
#include "main/models/MacroSteps.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::main {

struct MacroKeyRow {
    std::string number;
    std::string source;
    std::string protocolId;          // empty without a protocol
    std::vector<std::string> params; // one per user parameter of the protocol
};

class MacroKeysModel {
  public:
    MacroKeysModel(const core::Project& project, const engine::ProtocolList& library);

    std::int32_t macroSlot() const { return macroSlot_; }
    const std::vector<MacroKeyTab>& tabs() const { return tabs_; }
    std::int32_t currentTab() const { return currentTab_; }
    bool setCurrentTab(std::int32_t tab);

    const std::vector<std::string>& slotNames() const { return slotNames_; }
    void chooseSourceSlot(std::int32_t slot);
    const std::vector<SourceKeyItem>& sourceItems() const { return sourceItems_; }

    // Row r (1 .. 5) of the current tab; the working copy's slot key of that step (-1 none).
    MacroKeyRow row(std::int32_t r) const;
    std::int32_t stepKey(std::int32_t r) const;
    const core::SlotKey* step(std::int32_t r) const;

    // Cell edits; false when refused (the step keeps its value).
    bool setSourceText(std::int32_t r, std::string_view text);
    bool setProtocolText(std::int32_t r, std::string_view text);              // false: no such protocol
    bool setParamText(std::int32_t r, std::int32_t n, std::string_view text); // n from 1

    bool canCopyFromList(std::int32_t item, std::int32_t r) const;
    // The chosen source key into the step; returns the new current row (the last row).
    std::int32_t copyFromList(std::int32_t item, std::int32_t r);
    bool canMoveUp(std::int32_t r) const;
    bool canMoveDown(std::int32_t r) const;
    std::int32_t moveUp(std::int32_t r);
    std::int32_t moveDown(std::int32_t r);
    bool clearStep(std::int32_t r);
    // A key of a code (protocol or raw wave), named "key(label)".
    bool takeCodeKey(std::int32_t r, const core::CodeKey& key, std::string_view label);
    // Key j of slot s, named "source(slot name)".
    bool takeSlotKey(std::int32_t r, std::int32_t s, std::int32_t j);

    // The project as the dialog would leave it (the key selector's copy mode lists it).
    const core::Project& working() const { return working_; }
    bool changed() const;
    // Writes the macro slot into project and marks it changed when it differs.
    void commit(core::Project& project) const;

  private:
    core::SlotKey* stepAt(std::int32_t r);
    void clearWave(std::int32_t key);
    void swapSteps(std::int32_t a, std::int32_t b);

    const core::Project& original_;
    core::Project working_;
    const engine::ProtocolList& library_;
    std::int32_t macroSlot_ = -1;
    std::vector<MacroKeyTab> tabs_;
    std::int32_t currentTab_ = 0;
    std::vector<std::string> slotNames_;
    std::int32_t sourceSlot_ = 0;
    std::vector<SourceKeyItem> sourceItems_;
};

} // namespace ir::main
