/*
 * Turns INI bytes (GB18030, or UTF-8 after a byte-order mark) into an in-memory document, answers
 * typed reads from it, edits it in place and writes it back as GB18030 with CR LF through
 * writeFileAtomic. The document is a preamble of raw lines plus sections kept in order, each
 * holding its lines in file order. Two maps sit beside them: sectionIndex_ maps a lower-cased
 * section name to its position in sections_, and each section's lastEntry maps a lower-cased entry
 * name to the line of its last entry. Any edit that shifts line or section positions must rebuild
 * these maps, or lookups return the wrong line. iniBytesLookDamaged judges raw bytes on its own
 * and never touches a document.
 */
#include "base/IniFile.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "base/TextTrim.h"

#include <algorithm>
#include <limits>

namespace ir::base {

namespace {

// 64 << 20 is 64 MiB, passed to readFileBytes so that a larger file fails the load instead of
// being read.
constexpr std::size_t kMaxIniBytes = 64u << 20;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// -1 for any character that is not a hex digit, which makes tryParseInt32 reject the whole text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Checked on the trimmed name, so a name of blanks only is refused. A leading '[' would read back
// as a section header, and an '=' would split the name when the file is reloaded.
bool isWritableName(std::string_view name) {
    name = Trim(name, kSpaceTab);
    return !name.empty() && name.front() != '[' && name.front() != ';' &&
           name.find('=') == std::string_view::npos && !hasLineBreak(name);
}

// loadFromText ends a section name at its first ']', so a name holding one could not be read back.
// An empty section name is allowed.
bool isWritableSection(std::string_view section) {
    return section.find(']') == std::string_view::npos && !hasLineBreak(section);
}

} // namespace

bool tryParseInt32(std::string_view text, std::int32_t& value) {
    std::string_view s = text;
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    if (!s.empty() && s.front() == '$') {
        hex = true;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;

    std::uint64_t magnitude = 0;
    for (const char c : s) {
        const int d = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        magnitude = magnitude * (hex ? 16u : 10u) + static_cast<unsigned>(d);
        // The check runs after every digit, so magnitude is at most 0xFFFFFFFF before the next
        // multiply and can never overflow 64 bits.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    std::int64_t result;
    if (hex) {
        // Hexadecimal texts name the 32 bits themselves: $FFFFFFFF is -1.
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    } else {
        result = static_cast<std::int64_t>(magnitude);
        // The negative side reaches one further: "-2147483648" is accepted, while "2147483648"
        // fails.
        if (result > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0))
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -result : result);
    return true;
}

bool iniBytesLookDamaged(std::span<const std::uint8_t> bytes) {
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (raw.find('\0') != std::string_view::npos) return true;
    // Sound text survives the trip through UTF-8 and back unchanged; a broken character does not.
    std::string text;
    // After a byte-order mark the bytes are already UTF-8. Broken UTF-8 becomes '?' on the way to
    // GB18030, so the text no longer matches after the round trip.
    if (raw.starts_with("\xEF\xBB\xBF")) {
        raw.remove_prefix(3);
        text = std::string(raw);
        if (gbToUtf8(utf8ToGb(text)) != text) return true;
    } else {
        text = gbToUtf8(raw);
        if (utf8ToGb(text) != raw) return true;
    }
    // Each CR and each LF ends a line here, so a CR LF pair yields an empty line between them,
    // which is skipped as blank.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos), kSpaceTab);
        pos = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.find(']') == std::string_view::npos) return true;
            continue;
        }
        const std::size_t eq = line.find('=');
        // For example "=5" (empty name) and "abc" (no '=') both count as damage.
        if (eq == std::string_view::npos || Trim(line.substr(0, eq), kSpaceTab).empty()) return true;
    }
    return false;
}

// load's result is dropped, so a missing file leaves an empty document that is still bound to path
// for save().
IniFile::IniFile(const std::filesystem::path& path) {
    load(path);
}

void IniFile::clear() {
    preamble_.clear();
    sections_.clear();
    sectionIndex_.clear();
}

// Indexes are stored in ascending order, so the last duplicate of a name overwrites the earlier
// ones in the map.
void IniFile::Section::reindex() {
    lastEntry.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].isEntry) lastEntry.insert_or_assign(toLowerAscii(lines[i].name), i);
}

std::size_t IniFile::Section::find(std::string_view name) const {
    const auto it = lastEntry.find(toLowerAscii(Trim(name, kSpaceTab)));
    return it == lastEntry.end() ? std::string::npos : it->second;
}

// try_emplace keeps the first index when the name is already mapped. push_back can reallocate
// sections_, so callers must use the returned reference rather than Section pointers taken
// earlier.
IniFile::Section& IniFile::addSection(std::string_view name) {
    sectionIndex_.try_emplace(toLowerAscii(name), sections_.size());
    sections_.push_back(Section{std::string(name), {}, {}});
    return sections_.back();
}

void IniFile::reindexSections() {
    sectionIndex_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.try_emplace(toLowerAscii(sections_[i].name), i);
}

bool IniFile::load(const std::filesystem::path& path) {
    // path_ is set before anything can fail, so a failed load still saves to this path.
    path_ = path;
    clear();
    const auto bytes = readFileBytes(path, kMaxIniBytes);
    if (!bytes) return false;
    const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The byte-order mark is stripped and the rest is used as UTF-8. Other files are converted
    // from GB18030, with U+FFFD in place of broken bytes.
    if (raw.starts_with("\xEF\xBB\xBF"))
        loadFromText(raw.substr(3));
    else
        loadFromText(gbToUtf8(raw));
    return true;
}

void IniFile::loadFromText(std::string_view text) {
    clear();
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos), kSpaceTab);
        pos = end;
        // A CR LF pair counts as one break. For example "a\r\nb" gives the lines "a" and "b",
        // while "a\n\rb" gives "a", "" and "b".
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        // No text holds a NUL byte: overwritten bytes, whatever else the line seems to say.
        if (line.find('\0') != std::string_view::npos) continue;

        // The name is the text after '[' up to the first ']', or the whole rest of the line when
        // there is no ']'. A repeated header finds the existing section, so its lines are added to
        // the first one.
        if (!line.empty() && line.front() == '[') {
            std::string_view name = line.substr(1);
            name = Trim(name.substr(0, name.find(']')), kSpaceTab);
            current = findSection(name);
            if (!current) current = &addSection(name);
            continue;
        }
        Line entry;
        const std::size_t eq = line.find('=');
        if (!line.empty() && line.front() != ';' && eq != std::string_view::npos &&
            !Trim(line.substr(0, eq), kSpaceTab).empty()) {
            entry.isEntry = true;
            entry.name = std::string(Trim(line.substr(0, eq), kSpaceTab));
            entry.value = std::string(Trim(line.substr(eq + 1), kSpaceTab));
        } else if (line.empty() || line.front() == ';' || line.front() == '#') {
            entry.value = std::string(line);
        } else {
            // What a cut or overwritten file leaves: never read, and not written back to be found
            // damaged again at the next start.
            continue;
        }
        // Lines before any header, Name=Value included, are kept only as text in preamble_;
        // value() never finds them.
        if (current) {
            if (entry.isEntry)
                current->lastEntry.insert_or_assign(toLowerAscii(entry.name), current->lines.size());
            current->lines.push_back(std::move(entry));
        } else
            preamble_.emplace_back(line);
    }
}

// Entries are rebuilt as name=value with no blanks, so the original spacing around '=' is not
// kept.
std::string IniFile::toText() const {
    std::string out;
    for (const std::string& line : preamble_) {
        out += line;
        out += "\r\n";
    }
    for (const Section& section : sections_) {
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Line& line : section.lines) {
            if (line.isEntry) {
                out += line.name;
                out += '=';
            }
            out += line.value;
            out += "\r\n";
        }
    }
    return out;
}

bool IniFile::save() const {
    return saveAs(path_);
}

bool IniFile::saveAs(const std::filesystem::path& path) const {
    // A document that was never given a path, such as a default-constructed one, cannot be saved.
    if (path.empty()) return false;
    return writeFileAtomic(path, utf8ToGb(toText()));
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    // Keys were built from trimmed, lower-cased names, so the lookup is normalised the same way.
    const auto it = sectionIndex_.find(toLowerAscii(Trim(name, kSpaceTab)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    // Shares the single lookup with the const overload.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(std::string_view section, std::string_view name) const {
    return value(section, name).has_value();
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view name) const {
    const Section* s = findSection(section);
    const std::size_t at = s ? s->find(name) : std::string::npos;
    if (at == std::string::npos) return std::nullopt;
    return s->lines[at].value;
}

std::string IniFile::readString(std::string_view section, std::string_view name,
                                std::string_view defaultValue) const {
    auto v = value(section, name);
    return v ? std::move(*v) : std::string(defaultValue);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view name,
                                  std::int32_t defaultValue) const {
    const auto v = value(section, name);
    std::int32_t result = 0;
    return v && tryParseInt32(*v, result) ? result : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view name, bool defaultValue) const {
    const auto v = value(section, name);
    if (!v) return defaultValue;
    std::int32_t number = 0;
    // Numbers are tried first, so "0x10" is true and "0" is false. A value such as "yes" gives the
    // default.
    if (tryParseInt32(*v, number)) return number != 0;
    if (equalsIgnoreAsciiCase(*v, "true")) return true;
    if (equalsIgnoreAsciiCase(*v, "false")) return false;
    return defaultValue;
}

bool IniFile::writeString(std::string_view section, std::string_view name, std::string_view value) {
    if (!isWritableName(name) || !isWritableSection(section)) return false;
    section = Trim(section, kSpaceTab);
    name = Trim(name, kSpaceTab);
    std::string clean(value);
    // Keeps the value on one line, for example "a\nb" becomes "a b".
    std::replace_if(
        clean.begin(), clean.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    Section* s = findSection(section);
    if (!s) {
        // A blank line before a new section, as people write these files by hand.
        if (!sections_.empty())
            sections_.back().lines.push_back(Line{});
        else if (!preamble_.empty() && !preamble_.back().empty())
            preamble_.emplace_back();
        s = &addSection(section);
    }
    // existing is the last entry of the name. For example, writing A=3 over [A=1, ;c, A=2] sets
    // the third line and then erases the first, giving [;c, A=3]. Because indices shift, the
    // section is reindexed.
    if (const std::size_t existing = s->find(name); existing != std::string::npos) {
        s->lines[existing].value = std::move(clean);
        // Earlier copies would come back as the value once this one is deleted.
        const auto isCopy = [&](const Line& l) { return l.isEntry && equalsIgnoreAsciiCase(l.name, name); };
        const auto last = s->lines.begin() + static_cast<std::ptrdiff_t>(existing);
        if (std::any_of(s->lines.begin(), last, isCopy)) {
            s->lines.erase(std::remove_if(s->lines.begin(), last, isCopy), last);
            s->reindex();
        }
        return true;
    }
    // New entries go after the section's last entry, ahead of trailing blank lines and comments.
    auto at = s->lines.end();
    // Walks back past trailing non-entries. For example, adding y to [x=1, ;note, ""] inserts it
    // before ";note".
    while (at != s->lines.begin() && !std::prev(at)->isEntry)
        --at;
    // For example, with [;c1, ;c2, ""] the entry goes at the blank line, after both comments. When
    // there is no blank line, it goes at the end.
    if (at == s->lines.begin()) {
        // No entry yet: keep leading comments first, then the entry.
        at = std::find_if(s->lines.begin(), s->lines.end(),
                          [](const Line& l) { return Trim(l.value, kSpaceTab).empty(); });
    }
    // Appending shifts no line, so the map is updated directly. Inserting moves every later line,
    // so the section is reindexed.
    if (at == s->lines.end()) {
        s->lastEntry.insert_or_assign(toLowerAscii(name), s->lines.size());
        s->lines.push_back(Line{true, std::string(name), std::move(clean)});
    } else {
        s->lines.insert(at, Line{true, std::string(name), std::move(clean)});
        s->reindex();
    }
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view name, std::int32_t value) {
    return writeString(section, name, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view name, bool value) {
    return writeString(section, name, value ? "1" : "0");
}

// Each section appears once, spelled as its first header, because loading and writing both reuse a
// section found by name.
std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

// Duplicate names are included, in file order.
std::vector<std::string> IniFile::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isEntry) names.push_back(line.name);
    return names;
}

std::vector<IniFile::Entry> IniFile::sectionEntries(std::string_view section) const {
    std::vector<Entry> entries;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (line.isEntry) entries.emplace_back(line.name, line.value);
    return entries;
}

void IniFile::eraseSection(std::string_view section) {
    section = Trim(section, kSpaceTab);
    // Removal shifts later sections, so sectionIndex_ is rebuilt afterwards.
    std::erase_if(sections_, [&](const Section& s) { return equalsIgnoreAsciiCase(s.name, section); });
    reindexSections();
}

void IniFile::deleteKey(std::string_view section, std::string_view name) {
    Section* s = findSection(section);
    if (!s) return;
    name = Trim(name, kSpaceTab);
    // Every copy is removed, not only the last, so no earlier copy can come back as the value.
    std::erase_if(s->lines, [&](const Line& l) { return l.isEntry && equalsIgnoreAsciiCase(l.name, name); });
    s->reindex();
}

} // namespace ir::base
