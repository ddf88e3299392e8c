/*
 * Answers the print module's field lookups from a project, the print header and the model name.
 * value picks a handler by the first tag it finds. Each handler parses its own slot digit and
 * model-key number with decimal and after. Every answer is cut to kMaxPrintFieldBytes by limited.
 * Any failed parse or bound check gives an empty text, never an error.
 */
#include "main/models/PrintFieldSource.h"

#include "base/IniFile.h"
#include "core/ConfigureModel.h"
#include "main/models/GridRows.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace ir::main {

namespace {

// A plain decimal number (digits only, at most nine of them).
std::optional<std::int64_t> decimal(std::string_view text) {
    // Nine digits always fit in int64, so from_chars cannot overflow here. The front checks turn
    // away a leading sign, so "-5" gives nullopt while "0012" gives 12.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return n;
}

std::string_view after(std::string_view field, std::size_t count) {
    // Text shorter than count gives an empty view, which decimal rejects.
    return field.size() >= count ? field.substr(count) : std::string_view();
}

std::string limited(std::string text) {
    if (text.size() <= kMaxPrintFieldBytes) return text;
    std::size_t end = kMaxPrintFieldBytes;
    // Steps back over UTF-8 continuation bytes so the cut falls on a character's first byte. If a
    // two-byte character sits at bytes 254 and 255, end stops at 254 and the text keeps 254 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

PrintHeader readPrintHeader(const core::CoreState& core) {
    const base::IniFile ini(core::PrintIniPath(core));
    return {ini.readString("Print", "company"), ini.readString("Print", "address"),
            ini.readString("Print", "contact")};
}

bool PrintFieldSource::keyShown(std::int64_t key) const {
    return key >= 0 && key < static_cast<std::int64_t>(project_.Keys.size()) &&
           project_.Keys[static_cast<std::size_t>(key)].Shown != 0;
}

std::string PrintFieldSource::source(std::int64_t slot, std::int64_t key) const {
    // A slot must be below the project's SlotCount and pass IsSlotIndex before SlotKeys is
    // indexed.
    if (slot < 0 || slot >= project_.SlotCount || !core::IsSlotIndex(slot)) return {};
    const core::SlotKeyList& keys = project_.SlotKeys[static_cast<std::size_t>(slot)];
    if (key < 0 || key >= static_cast<std::int64_t>(keys.size())) return {};
    return keys[static_cast<std::size_t>(key)].Source;
}

std::string PrintFieldSource::deskey(std::string_view number) const {
    const auto n = decimal(number);
    if (!n || !keyShown(*n)) return {};
    return project_.Keys[static_cast<std::size_t>(*n)].Name;
}

std::string PrintFieldSource::custom(std::string_view field) const {
    // "Custom", one digit for the slot, then the model key.
    const auto slot = decimal(after(field, 6).substr(0, 1));
    // "Custom312" gives slot 3 and model key 12.
    const auto n = decimal(after(field, 7));
    if (!slot || !n || !keyShown(*n)) return {};
    // With SplitCount 10, slot 0 key 10 gives empty, since 11 > 10. Slot 2 key 12 reads index 2.
    // Slot 2 key 3 gives -7, which source turns into an empty text.
    const std::int64_t split = project_.SplitCount;
    // The code slot of a split model shows the keys before the split only; the other slots
    // hold the keys after it from their own index 0.
    if (*slot == 0 && split > 0 && *n + 1 > split) return {};
    const std::int64_t key = (*slot >= 1 && split > 0) ? *n - split : *n;
    return source(*slot, key);
}

std::string PrintFieldSource::shift(std::string_view field) const {
    const auto slot = decimal(after(field, 5).substr(0, 1));
    const auto n = decimal(after(field, 6));
    if (!slot || !n || !keyShown(*n)) return {};
    // Shift codes lie one grid further in the slot's list: key 5 with KeysPerGrid 40 reads index
    // 45.
    return source(*slot, *n + project_.KeysPerGrid);
}

std::string PrintFieldSource::onPage(std::string_view field) const {
    const auto slot = decimal(after(field, 6).substr(0, 1));
    const auto n = decimal(after(field, 7));
    // Unlike the other key fields, this does not require the key to be shown.
    if (!slot || !n || *slot >= project_.SlotCount) return {};
    // Even slots are the tabs' code slots (upper grid), odd ones their learning slots.
    const std::vector<std::int32_t> rows = gridRowKeys(project_, static_cast<std::int32_t>(*slot),
                                                       *slot % 2 == 0 ? GridPlace::Upper : GridPlace::Lower);
    return std::find(rows.begin(), rows.end(), *n) != rows.end() ? "1" : "";
}

std::string PrintFieldSource::perSlot(std::string_view number,
                                      const core::PerSlot<std::string>& texts) const {
    const auto n = decimal(number);
    if (!n || *n >= project_.SlotCount || !core::IsSlotIndex(*n)) return {};
    return texts[static_cast<std::size_t>(*n)];
}

std::string PrintFieldSource::value(std::string_view field) const {
    // A tag counts wherever it appears, but the number is read at a fixed offset from the start,
    // so the tag is expected at the front. The order below settles fields that hold two tags.
    auto has = [field](std::string_view tag) { return field.find(tag) != std::string_view::npos; };
    std::string text;
    if (has("Deskey"))
        text = deskey(after(field, 6));
    else if (has("Custom"))
        text = custom(field);
    else if (has("Shift"))
        text = shift(field);
    else if (has("Page"))
        text = perSlot(after(field, 4), project_.SlotName);
    else if (has("Company"))
        text = header_.company;
    else if (has("Address"))
        text = header_.address;
    else if (has("Contact"))
        text = header_.contact;
    else if (has("Brand"))
        text = perSlot(after(field, 5), project_.Brand);
    else if (has("Model"))
        text = perSlot(after(field, 5), project_.Model);
    else if (has("NVSM"))
        text = modelName_;
    else if (has("Onpage"))
        text = onPage(field);
    return limited(std::move(text));
}

} // namespace ir::main
