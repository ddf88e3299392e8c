#pragma once
// The steps of one macro key of the upper key grid: up to six, each a copy of a key of one of
// the project's slots with a delay. Step n is stored as key K of a slot; OK writes the steps that
// hold a protocol into slots 0, 1, 2 ... in order, so an empty step that follows them lands in
// the next slot and ends the macro there. The model works on its own copy: nothing reaches the
// project before commit().

#include "core/Project.h"
#include "main/models/MacroSteps.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::main {

inline constexpr std::int32_t kMacroStepsMax = 6;
inline constexpr std::int16_t kDefaultStepDelayMs = 500;

struct MacroStepRow {
    std::string number;
    std::string text;  // the step's source ("Unkonw" when a code has none)
    std::string delay; // ms
};

class MacroStepsModel {
  public:
    // The dialog for model key macroKey: the switch from slot 0, step n from slot n - 1.
    MacroStepsModel(const core::Project& project, std::int32_t macroKey);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    const std::vector<std::string>& slotNames() const { return slotNames_; }
    void chooseSourceSlot(std::int32_t slot);
    const std::vector<SourceKeyItem>& sourceItems() const { return sourceItems_; }

    const std::array<core::SlotKey, kMacroStepsMax>& steps() const { return steps_; }
    MacroStepRow row(std::int32_t r) const; // r from 1

    // Source item into the step of row r; returns the next current row (at most 6), or r when
    // nothing was taken.
    bool canTake(std::int32_t item, std::int32_t r) const;
    std::int32_t take(std::int32_t item, std::int32_t r);
    bool canMoveUp(std::int32_t r) const { return enabled_ && r > 1 && r <= kMacroStepsMax; }
    bool canMoveDown(std::int32_t r) const { return enabled_ && r >= 1 && r < kMacroStepsMax; }
    std::int32_t moveUp(std::int32_t r);
    std::int32_t moveDown(std::int32_t r);
    void clearAll();
    // A decimal delay of 0 .. 65535 ms; false (step unchanged) for anything else.
    bool setDelayText(std::int32_t r, std::string_view text);

    bool anyProtocol() const;
    // OK refuses only a switched-on macro that never held a step and holds none now: the language
    // text that says so. Emptying a macro that held steps is allowed; OK then clears it.
    std::optional<std::int32_t> okRefusal() const;
    // Writes the steps and the switch into the project; marks what changed. With no step holding
    // a code the macro is cleared: its steps emptied and its switch off.
    void commit(core::Project& project) const;

  private:
    const core::Project& project_;
    std::int32_t macroKey_ = 0;
    bool enabled_ = false;
    bool heldSteps_ = false; // the project's macro had a step with a code
    std::vector<std::string> slotNames_;
    std::int32_t sourceSlot_ = 0;
    std::vector<SourceKeyItem> sourceItems_;
    std::array<core::SlotKey, kMacroStepsMax> steps_{};
};

} // namespace ir::main
