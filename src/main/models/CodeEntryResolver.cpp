/*
 * Resolves typed text into a CodeLookup without touching the project, decides whether applying it
 * would overwrite hand edits, and writes it onto the project's slot arrays. The caller resolves,
 * asks the user when needsQuestion says so (then calls confirmSession), and applies; confirmed_
 * stays set until endSession.
 */
#include "main/models/CodeEntryResolver.h"

#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "core/FactoryDb.h"
#include "core/KeyPlacement.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ir::main {

namespace {

// The index must be valid, the state kSlotEdited and keys still present; a slot edited but emptied
// raises no question.
bool slotHoldsHandEdits(const core::Project& project, std::int32_t slot) {
    return core::IsSlotIndex(slot) &&
           project.SlotState[static_cast<std::size_t>(slot)] == core::kSlotEdited &&
           core::CountSlotKeys(project, slot) > 0;
}

} // namespace

CodeEntryResolver::CodeEntryResolver(core::Project& project, const engine::ProtocolList& library,
                                     const core::KeyNameStore& names, const core::FactoryDb& factory,
                                     UserLookup userLookup)
    : project_(project), library_(library), names_(names), factory_(factory),
      userLookup_(std::move(userLookup)) {}

CodeLookup CodeEntryResolver::resolve(std::string_view typed) const {
    CodeLookup lookup;
    lookup.text = std::string(base::Trim(typed, base::kSpaceTabLineEnds));
    // Comparisons use the upper-cased copy while lookup.text keeps the typed case, so "  zuvr\n"
    // is tested as "ZUVR" but stored as "zuvr".
    const std::string u = base::toUpperAscii(lookup.text);
    if (u.empty()) return lookup;
    if (u == core::kTestFillText) {
        lookup.kind = CodeEntryKind::TestFill;
        return lookup;
    }
    if (u == core::kFactoryTestText) {
        lookup.kind = CodeEntryKind::FactoryTestFill;
        return lookup;
    }
    if (u.front() == 'M') {
        // The user lookup gets the trimmed text with its case kept; its return value is ignored,
        // and only whether it filled keys decides Found or NoMatch. With no lookup set, an "M"
        // entry always ends as NoMatch.
        if (userLookup_) userLookup_(lookup.text, lookup.keys, lookup.brand, lookup.device, lookup.model);
    } else if (u.front() == 'S') {
        // The rest must be a decimal number in full: "S12" looks up 12, "S12a" or "S-" is
        // BadNumber, and "S" alone skips the lookup and ends as NoMatch.
        const std::string rest = u.substr(1);
        if (!rest.empty()) {
            std::int64_t n = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
            if (ec != std::errc() || end != rest.data() + rest.size()) {
                lookup.kind = CodeEntryKind::BadNumber;
                return lookup;
            }
            const std::int32_t index = factory_.IndexOfCodeNumber(n);
            if (index >= 0) factory_.KeysOfCode(names_, library_, "", index, lookup.keys);
        }
    } else {
        // A negative index from the factory parser means no code, so keys stay empty.
        const std::int32_t index = factory_.ParseCodeNumber(lookup.text);
        if (index >= 0) factory_.KeysOfCode(names_, library_, "", index, lookup.keys);
    }
    if (lookup.keys.empty()) {
        // Texts the user lookup may have filled are cleared, so a lookup without keys never shows
        // a brand or model.
        lookup.kind = CodeEntryKind::NoMatch;
        lookup.brand.clear();
        lookup.model.clear();
        lookup.device.clear();
    } else {
        lookup.kind = CodeEntryKind::Found;
    }
    return lookup;
}

bool CodeEntryResolver::replaces(const CodeLookup& lookup, bool committed) const {
    // Test fills and found keys replace at every keystroke; Empty and NoMatch only once committed;
    // BadNumber never replaces.
    switch (lookup.kind) {
    case CodeEntryKind::TestFill:
    case CodeEntryKind::FactoryTestFill:
    case CodeEntryKind::Found:
        return true;
    case CodeEntryKind::Empty:
    case CodeEntryKind::NoMatch:
        return committed;
    case CodeEntryKind::BadNumber:
        break;
    }
    return false;
}

bool CodeEntryResolver::needsQuestion(std::int32_t slot, const CodeLookup& lookup, bool committed) const {
    // After confirmSession nothing asks until endSession, and an entry that would not replace
    // never asks.
    if (confirmed_ || !replaces(lookup, committed)) return false;
    if (lookup.kind == CodeEntryKind::TestFill || lookup.kind == CodeEntryKind::FactoryTestFill) {
        for (std::int32_t s = 0; s < project_.SlotCount && s < static_cast<std::int32_t>(core::kSlotCount);
             ++s)
            if (slotHoldsHandEdits(project_, s)) return true;
        return false;
    }
    return slotHoldsHandEdits(project_, slot);
}

CodeEntryOutcome CodeEntryResolver::apply(std::int32_t slot, const CodeLookup& lookup, bool committed) {
    CodeEntryOutcome out;
    // An invalid slot returns the default outcome and changes nothing.
    if (!core::IsSlotIndex(slot)) return out;
    const auto s = static_cast<std::size_t>(slot);
    switch (lookup.kind) {
    case CodeEntryKind::TestFill:
    case CodeEntryKind::FactoryTestFill: {
        // "ZUVR" on a model with macro keys or a learnable special key gives every slot but slot 0
        // the matrix codes; slot 0, and every slot under the factory fill, gets the defaults.
        const bool zuvr = lookup.kind == CodeEntryKind::TestFill;
        const bool matrix = project_.HasMacroKeys != 0 || project_.HasLearnableSpecialKey != 0;
        const std::string_view text = zuvr ? core::kTestFillText : core::kFactoryTestText;
        for (std::int32_t t = 0; t < project_.SlotCount && t < static_cast<std::int32_t>(core::kSlotCount);
             ++t) {
            if (zuvr && matrix && t > 0)
                core::ResetSlotMatrix(project_, t, text, library_);
            else
                core::ResetSlotDefault(project_, t, text, library_);
        }
        project_.HistoryMark = -1;
        out.brandLabel = project_.Brand[s];
        out.modelLabel = project_.Model[s];
        out.slotChanged = true;
        out.allSlots = true;
        return out;
    }
    case CodeEntryKind::BadNumber:
        out.red = true;
        // substr(1) drops the leading "S": "S12a" reports "'12a' is not a valid integer value".
        // The red font shows at every keystroke, the error only once committed.
        if (committed) out.error = "'" + lookup.text.substr(1) + "' is not a valid integer value";
        return out;
    case CodeEntryKind::Empty:
    case CodeEntryKind::NoMatch:
        out.red = true;
        out.brandLabel = lookup.kind == CodeEntryKind::NoMatch ? "????" : "";
        // Clearing needs a commit and something to lose (keys, a code number or a brand), so
        // committing an empty entry on an already blank slot leaves slotChanged false.
        if (committed && (core::CountSlotKeys(project_, slot) > 0 || !project_.CodeNumber[s].empty() ||
                          !project_.Brand[s].empty())) {
            core::ClearSlot(project_, slot, false);
            project_.SlotPhoto[s].clear();
            project_.HistoryMark = -1;
            out.slotChanged = true;
        }
        return out;
    case CodeEntryKind::Found: {
        // The stored texts are cut to the slot capacities, while the labels returned below show
        // the full looked-up texts.
        project_.Brand[s] = core::FitShortString(lookup.brand, core::kSlotBrandCapacity);
        project_.Model[s] = core::FitShortString(lookup.model, core::kSlotModelCapacity);
        project_.Device[s] = core::FitShortString(lookup.device, core::kSlotDeviceCapacity);
        project_.CodeNumber[s] = core::FitShortString(lookup.text, core::kSlotCodeNumberCapacity);
        core::CodeKeys keys = lookup.keys;
        // Keys are placed from a local copy of the lookup's keys; the names that could not go onto
        // learnable keys come back in notPlaced.
        out.notPlaced = core::KeyPlacement(project_, names_, library_).AssignKeysByName(keys, slot);
        project_.HistoryMark = -1;
        out.brandLabel = lookup.brand;
        out.modelLabel = lookup.model;
        out.slotChanged = true;
        return out;
    }
    }
    return out;
}

} // namespace ir::main
