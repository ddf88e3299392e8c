#pragma once
// The dialogs the code sources open, asked for by the code sources and shown by the window's
// forms: the code chooser, the key selector, the learned keys' assignment, a macro key's steps,
// the slot information and the web login.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "library/models/ChooserResult.h"
#include "main/models/AssignSourceModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ir::main::controllers {

class CodeSourceDialogs {
  public:
    struct KeyToCopy {
        std::int32_t slot = -1;
        std::int32_t index = -1; // in the selector's list of that slot's keys
    };
    virtual ~CodeSourceDialogs() = default;
    // The code chooser; pageName: the devices of that page shown first (nullopt: as it was left).
    // nullopt when cancelled.
    virtual std::optional<library::ChooserResult> chooseCodes(const std::optional<std::string>& pageName) = 0;
    // The key selector over keys (named label): the chosen key's index; nullopt when cancelled.
    virtual std::optional<std::int32_t> selectKey(const core::CodeKeys& keys, const std::string& label) = 0;
    // The key selector over the project's other slots.
    virtual std::optional<KeyToCopy> selectKeyToCopy(const core::Project& project) = 0;
    // The assignment of a code set's keys to learnable keys (model filled); true for OK, model
    // then holds the user's assignments.
    virtual bool assignKeys(AssignSourceModel& model) = 0;
    // The steps of macro key k of slot 0; true when changed.
    virtual bool editMacroSteps(std::int32_t k) = 0;
    // The slot information; true for OK with the values typed.
    virtual bool editSlotInfo(std::string& device, std::string& brand, std::string& model) = 0;
    // The web service's login; true when logged in.
    virtual bool logIn() = 0;
    // The user database changed on disk.
    virtual void myDatabaseChanged() = 0;
};

} // namespace ir::main::controllers
