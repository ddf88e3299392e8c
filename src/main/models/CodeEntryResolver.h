#pragma once
// The code-number entry above a key grid: what a typed text names (a user-database record
// "M...", a code number "S...", a displayed code number, or one of the two test fills) and
// putting it on the slot. Typing looks up at every keystroke but only a text that names keys (or
// a test fill) replaces the slot there; a text that names nothing empties the slot only once the
// entry is committed (Enter or leaving the field).

#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {
class FactoryDb;
class KeyNameStore;
} // namespace ir::core

namespace ir::main {

enum class CodeEntryKind : std::uint8_t {
    Empty,           // nothing typed
    TestFill,        // "ZUVR": every slot gets the test codes (matrix on macro models)
    FactoryTestFill, // "KXQM": every slot gets the default test codes
    Found,           // keys to place
    NoMatch,         // "????"
    BadNumber,       // "S" followed by text that is no decimal number
};

struct CodeLookup {
    CodeEntryKind kind = CodeEntryKind::Empty;
    std::string text; // trimmed, as typed
    core::CodeKeys keys;
    std::string brand;
    std::string model;
    std::string device;
};

// What the form shows after an entry.
struct CodeEntryOutcome {
    bool red = false;       // entry font red (else green once keys are placed)
    std::string brandLabel; // "????" for a text that finds nothing
    std::string modelLabel;
    bool slotChanged = false; // the rows are to be rebuilt
    bool allSlots = false;    // a test fill: the other grid is to be rebuilt too
    std::string error;        // shown as an error (a number that is no number)
    // Keys of the found set that a learning slot left out: they landed on keys of the code grid.
    std::vector<std::string> notPlaced;
};

class CodeEntryResolver {
  public:
    using UserLookup = std::function<bool(std::string_view id, core::CodeKeys& keys, std::string& brand,
                                          std::string& device, std::string& model)>;

    CodeEntryResolver(core::Project& project, const engine::ProtocolList& library,
                      const core::KeyNameStore& names, const core::FactoryDb& factory, UserLookup userLookup);

    CodeLookup resolve(std::string_view typed) const;
    // The entry would replace codes edited by hand: ask before apply. A test fill asks when any
    // slot of the model holds hand-edited codes, other entries when this slot does. Once the user
    // agreed, the rest of the entry does not ask again (until endSession).
    bool needsQuestion(std::int32_t slot, const CodeLookup& lookup, bool committed) const;
    void confirmSession() { confirmed_ = true; }
    void endSession() { confirmed_ = false; }
    CodeEntryOutcome apply(std::int32_t slot, const CodeLookup& lookup, bool committed);

  private:
    bool replaces(const CodeLookup& lookup, bool committed) const;

    core::Project& project_;
    const engine::ProtocolList& library_;
    const core::KeyNameStore& names_;
    const core::FactoryDb& factory_;
    UserLookup userLookup_;
    bool confirmed_ = false;
};

} // namespace ir::main
