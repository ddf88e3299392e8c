#pragma once
// What the macro grid asks of the window around it: a step sent as a test, a key or a whole
// code set from the code chooser, and whether any grid learns (the learning-memory transfers
// wait for that). The main window implements it; tests pass a fake.

#include "main/models/ChosenCode.h"
#include "main/models/MacroGridModel.h"

#include <cstdint>
#include <optional>

namespace ir::main::controllers {

class MacroGridSources {
  public:
    virtual ~MacroGridSources() = default;
    // Column 5: the step (slot, slot key) sent as a test.
    virtual void sendTest(std::int32_t slot, std::int32_t key) = 0;
    // Column 6 and the whole-slot tool: the code chooser; nullopt when the user cancels it.
    virtual std::optional<ChosenCode> chooseCode() = 0;
    virtual std::optional<MacroSlotCode> chooseWholeCode() = 0;
    virtual bool learningNow() const = 0;
};

} // namespace ir::main::controllers
