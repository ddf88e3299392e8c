/*
 * Writes and reads the colour schemes of the waveform view at fixed byte offsets: a 72-byte
 * header, then one 100-byte entry per scheme. WriteColorItems sizes the whole buffer first and
 * then sets each field at its offset. ReadColorItems checks the header, takes the scheme count
 * from it, then checks that all entries are present before reading any of them. ColorRoleNames
 * names each colour slot in the order the slots appear within an entry.
 */
#include "ColorItemsFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace ir::mkdata {

namespace {

// Each capacity plus one byte fills the gap up to the next field: 4 + 36 = 40, 48 + 18 = 66, and 0
// + 20 = 20 within an entry.
constexpr std::size_t kAuthorCapacity = 35;
constexpr std::size_t kOwnerCapacity = 17;
constexpr std::size_t kNameCapacity = 19;

} // namespace

std::vector<std::uint8_t> WriteColorItems(const ColorItems& items) {
    // The buffer holds the header and every entry before anything is written; for example, 3
    // schemes give 72 + 3 × 100 = 372 bytes.
    base::BinaryWriter out(kColorHeaderSize + items.schemes.size() * kColorEntrySize);
    out.i32(0, 0);
    out.shortString(4, kAuthorCapacity, items.author);
    out.f64(40, items.madeDays);
    out.shortString(48, kOwnerCapacity, items.owner);
    out.u16(66, static_cast<std::uint16_t>(items.schemes.size()));
    out.u16(68, items.selected);
    for (std::size_t i = 0; i < items.schemes.size(); ++i) {
        const std::size_t at = kColorHeaderSize + i * kColorEntrySize;
        const ColorScheme& scheme = items.schemes[i];
        out.shortString(at, kNameCapacity, scheme.name);
        // The 19 colours take 4 bytes each from entry offset 20, ending at 20 + 76 = 96, which is
        // where the flag byte sits.
        for (std::size_t c = 0; c < kColorRoles; ++c)
            out.u32(at + 20 + 4 * c, scheme.colors[c]);
        out.u8(at + 96, scheme.flag);
    }
    return out.take();
}

std::optional<ColorItems> ReadColorItems(std::span<const std::uint8_t> file) {
    const base::BinaryReader in(file);
    if (!in.has(0, kColorHeaderSize)) return std::nullopt;
    ColorItems items;
    items.author = in.shortString(4, kAuthorCapacity);
    items.madeDays = in.f64(40);
    items.owner = in.shortString(48, kOwnerCapacity);
    const std::size_t count = in.u16(66);
    items.selected = in.u16(68);
    // All entries are checked as one block once the count is known, so a file cut short inside its
    // last entry is rejected whole; a count of 2 needs bytes 72 to 272.
    if (!in.has(kColorHeaderSize, count * kColorEntrySize)) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kColorHeaderSize + i * kColorEntrySize;
        ColorScheme scheme;
        scheme.name = in.shortString(at, kNameCapacity);
        for (std::size_t c = 0; c < kColorRoles; ++c)
            scheme.colors[c] = in.u32(at + 20 + 4 * c);
        scheme.flag = in.u8(at + 96);
        items.schemes.push_back(std::move(scheme));
    }
    return items;
}

const std::array<const char*, kColorRoles>& ColorRoleNames() {
    // Built once on the first call; the order must match the colour slots of an entry.
    static const std::array<const char*, kColorRoles> names{
        "background",   "timeGrid",     "timeLabels",   "levelLines", "durationLabels",
        "markerLines",  "title",        "protocolText", "codeText",   "carrierText",
        "distanceText", "hotLevelLine", "hotDuration",  "scopeFrame", "focusFrame",
        "segmentText",  "frameBoxes",   "fieldBoxes",   "digitBoxes"};
    return names;
}

} // namespace ir::mkdata
