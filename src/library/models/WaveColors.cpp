/*
 * Reads, writes and defaults the waveform colour scheme file. parse and serialize map a
 * ColorSchemeFile to the fixed byte layout at the offsets below. WaveColorStore::load parses the
 * file when it exists and falls back to in-memory defaults when it cannot. When the file is
 * missing, load writes the defaults. loadCurrent runs load and picks the selected entry.
 */
#include "library/models/WaveColors.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/FileIo.h"
#include "engine/DateTimeStamp.h"

#include <system_error>

namespace ir::library {

namespace {

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Packs as 0x00BBGGRR: rgb(255, 0, 0) is 0x0000FF and rgb(0, 0, 128) is 0x800000.
    return r + 256 * g + 65536 * b;
}

// One colour per WaveColor role, in the enum's order.
constexpr std::array<std::uint32_t, kColorCount> kDefaultColors{
    rgb(128, 128, 128), rgb(192, 192, 192), rgb(255, 255, 255), rgb(255, 255, 0),   rgb(255, 255, 0),
    rgb(255, 0, 255),   rgb(0, 128, 0),     rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255),
    rgb(255, 0, 255),   rgb(255, 0, 0),     rgb(255, 0, 0),     rgb(0, 0, 0),       rgb(0, 0, 0),
    rgb(255, 255, 255), rgb(0, 128, 128),   rgb(255, 0, 255),   rgb(0, 0, 128),
};

// Header offsets in bytes; each capacity is the length passed to shortString.
constexpr std::size_t kAuthorAt = 4;
constexpr std::size_t kAuthorCapacity = 35;
constexpr std::size_t kMadeAt = 40;
constexpr std::size_t kOwnerAt = 48;
constexpr std::size_t kOwnerCapacity = 17;
constexpr std::size_t kCountAt = 66;
constexpr std::size_t kSelectedAt = 68;
// These three are offsets from the start of each 100-byte entry: name at 0, colour c at 20 + 4c,
// flag at 96.
constexpr std::size_t kNameCapacity = 19;
constexpr std::size_t kColorsAt = 20;
constexpr std::size_t kFlagAt = 96;

} // namespace

ColorScheme ColorScheme::defaults() {
    ColorScheme scheme;
    scheme.name = "Default";
    scheme.colors = kDefaultColors;
    return scheme;
}

ColorScheme ColorSchemeFile::current() const {
    if (entries.empty()) return ColorScheme::defaults();
    // A selected index at or beyond the entries read (e.g. 3 with two entries) falls back to the
    // first entry.
    if (header.selected >= entries.size()) return entries.front();
    return entries[header.selected];
}

ColorSchemeFile ColorSchemeFile::defaults(double now) {
    ColorSchemeFile file;
    file.header.author = "IR remote programmer";
    file.header.madeAt = now;
    file.header.owner = "system";
    file.header.count = 1;
    file.entries.push_back(ColorScheme::defaults());
    return file;
}

bool ColorSchemeFile::parse(std::span<const std::uint8_t> bytes, ColorSchemeFile& out) {
    // Cleared first, so nothing of an earlier value survives; after a FormatError, out may still
    // hold a partly read header.
    out = ColorSchemeFile{};
    const base::BinaryReader reader(bytes);
    // Only the header's size is checked up front; each entry is checked on its own in the loop.
    if (!reader.has(0, kColorHeaderSize)) return false;
    try {
        out.header.author = reader.shortString(kAuthorAt, kAuthorCapacity);
        out.header.madeAt = reader.f64(kMadeAt);
        out.header.owner = reader.shortString(kOwnerAt, kOwnerCapacity);
        out.header.count = reader.u16(kCountAt);
        out.header.selected = reader.u16(kSelectedAt);
        // A file shorter than its header promises keeps the whole entries it holds.
        for (std::size_t i = 0; i < out.header.count; ++i) {
            const std::size_t at = kColorHeaderSize + i * kColorEntrySize;
            if (!reader.has(at, kColorEntrySize)) break;
            ColorScheme entry;
            entry.name = reader.shortString(at, kNameCapacity);
            for (std::size_t c = 0; c < kColorCount; ++c)
                entry.colors[c] = reader.u32(at + kColorsAt + 4 * c) & 0x00FFFFFFu;
            entry.flag = reader.u8(at + kFlagAt);
            out.entries.push_back(std::move(entry));
        }
    } catch (const base::FormatError&) {
        return false;
    }
    return true;
}

std::vector<std::uint8_t> ColorSchemeFile::serialize() const {
    // The buffer is sized for exactly the entries, and count is written from entries.size() rather
    // than header.count, so the two cannot disagree.
    base::BinaryWriter w(kColorHeaderSize + entries.size() * kColorEntrySize);
    w.i32(0, 0);
    w.shortString(kAuthorAt, kAuthorCapacity, header.author);
    w.f64(kMadeAt, header.madeAt);
    w.shortString(kOwnerAt, kOwnerCapacity, header.owner);
    w.u16(kCountAt, static_cast<std::uint16_t>(entries.size()));
    w.u16(kSelectedAt, header.selected);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = kColorHeaderSize + i * kColorEntrySize;
        w.shortString(at, kNameCapacity, entries[i].name);
        for (std::size_t c = 0; c < kColorCount; ++c)
            w.u32(at + kColorsAt + 4 * c, entries[i].colors[c] & 0x00FFFFFFu);
        w.u8(at + kFlagAt, entries[i].flag);
    }
    return w.take();
}

WaveColorStore::WaveColorStore(std::filesystem::path programFolder) : folder_(std::move(programFolder)) {}

std::filesystem::path WaveColorStore::fileName() const {
    return folder_ / "Binn" / "ColorItems.clr";
}

WaveColorStore::Source WaveColorStore::load(ColorSchemeFile& out) const {
    const std::filesystem::path file = fileName();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        // A failed read and a failed parse both end as Damaged.
        const auto bytes = base::readFileBytes(file, 1u << 20);
        if (bytes && ColorSchemeFile::parse(*bytes, out)) return Source::Read;
        // A damaged file is left as it is for its owner to look at.
        out = ColorSchemeFile::defaults(engine::LocalDateTimeNow());
        return Source::Damaged;
    }
    out = ColorSchemeFile::defaults(engine::LocalDateTimeNow());
    // For a missing file, out holds the defaults whether or not the write works; only the returned
    // value differs.
    return save(out) ? Source::Created : Source::NotWritten;
}

bool WaveColorStore::save(const ColorSchemeFile& file) const {
    std::error_code ec;
    // Makes the Binn folder if it is needed; an error here skips the write.
    std::filesystem::create_directories(fileName().parent_path(), ec);
    if (ec) return false;
    return base::writeFileAtomic(fileName(), file.serialize());
}

ColorScheme WaveColorStore::loadCurrent(Source* source) const {
    ColorSchemeFile file;
    const Source s = load(file);
    if (source != nullptr) *source = s;
    // current copes with an empty or wrongly selected file, so a scheme comes back whatever load
    // reported.
    return file.current();
}

} // namespace ir::library
