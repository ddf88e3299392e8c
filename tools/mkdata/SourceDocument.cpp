/*
 * Reads the builder's plain section text into a SourceDocument. ReadSourceDocument walks the text
 * line by line and opens a new SourceSection at each bracketed header. Every later line is added
 * to the newest section, either as a row of cells or as a key = value entry, depending on what the
 * caller's isRowSection returns for that section's name. Quoted cells and values go through
 * UnquoteText. Every malformed line throws DataSourceError with the file name and the 1-based line
 * number. The section lookups and RequireKnownKeys then work on the finished document.
 */
#include "SourceDocument.h"

#include "DataSourceError.h"
#include "TextSyntax.h"
#include "base/FileIo.h"

#include <algorithm>

namespace ir::mkdata {

namespace {

// 4 shifted left by 20 bits is 4 × 1,048,576 bytes; ReadSourceFile passes it to readFileBytes as
// the limit.
constexpr std::size_t kMaxSourceBytes = 4u << 20;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Carriage returns are stripped along with blanks, so CRLF files leave no trailing '\r' on a line,
// key or value.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits a row line at runs of blanks. An unquoted cell ends only at a blank, so a quote inside it
// stays as text: `12  "two words" x` gives the cells 12, two words and x.
std::vector<std::string> splitCells(std::string_view text, const std::string& file, std::int32_t line) {
    std::vector<std::string> cells;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        if (text[i] == '"') {
            // A quoted cell runs to the next quote that no backslash escapes.
            end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size()) throw DataSourceError(file, line, "a quoted cell has no closing quote");
            // The closing quote is included, so UnquoteText sees both quotes and the next cell
            // starts after it.
            ++end;
            std::string error;
            const auto cell = UnquoteText(text.substr(i, end - i), error);
            if (!cell) throw DataSourceError(file, line, error);
            cells.push_back(*cell);
        } else {
            while (end < text.size() && !isBlank(text[end]))
                ++end;
            cells.emplace_back(text.substr(i, end - i));
        }
        i = end;
    }
    return cells;
}

} // namespace

// Linear search. ReadSourceDocument rejects repeated keys, so there is at most one match per
// section.
const SourceEntry* SourceSection::entry(std::string_view key) const {
    for (const SourceEntry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

std::optional<std::string> SourceSection::value(std::string_view key) const {
    if (const SourceEntry* e = entry(key)) return e->value;
    return std::nullopt;
}

SourceDocument ReadSourceDocument(std::string_view text, const std::string& file,
                                  const std::function<bool(std::string_view section)>& isRowSection) {
    SourceDocument doc;
    doc.file = file;
    // A UTF-8 byte-order mark at the very start is dropped before the first line is read.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool rows = false;
    std::int32_t lineNo = 0;
    std::size_t pos = 0;
    // The test is <= so a last line without a newline is still read. A text ending in '\n' gives
    // one final empty line, which is skipped. An empty text gives a single empty line and an empty
    // document.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        ++lineNo;
        pos = end + 1;
        // Only whole lines are comments once trimmed; a '#' inside an entry's value or a cell is
        // kept as text.
        if (line.empty() || line.front() == '#') continue;
        // A lone "[" fails the ']' test, and "[]" or "[  ]" fails as an empty name.
        if (line.front() == '[') {
            if (line.back() != ']') throw DataSourceError(file, lineNo, "a section header must end with ']'");
            SourceSection section;
            section.name = std::string(trim(line.substr(1, line.size() - 2)));
            section.line = lineNo;
            if (section.name.empty()) throw DataSourceError(file, lineNo, "empty section name");
            // Row mode is decided per header and holds for every line until the next header.
            rows = isRowSection(section.name);
            doc.sections.push_back(std::move(section));
            continue;
        }
        if (doc.sections.empty()) throw DataSourceError(file, lineNo, "text before the first [section]");
        SourceSection& section = doc.sections.back();
        if (rows) {
            section.rows.push_back({splitCells(line, file, lineNo), lineNo});
            continue;
        }
        // Only the first '=' splits the line, so "a = b=c" gives key a and value b=c.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) throw DataSourceError(file, lineNo, "expected key = value");
        SourceEntry entry;
        entry.key = std::string(trim(line.substr(0, eq)));
        entry.line = lineNo;
        if (entry.key.empty()) throw DataSourceError(file, lineNo, "empty key");
        // The repeat check runs before the entry is appended, and the error names the section.
        if (section.entry(entry.key))
            throw DataSourceError(file, lineNo,
                                  "'" + entry.key + "' is given twice in [" + section.name + "]");
        const std::string_view value = trim(line.substr(eq + 1));
        // Only a value that starts with a quote is unquoted, and UnquoteText requires the closing
        // quote to be the last character. A value such as x"y" is kept verbatim.
        if (!value.empty() && value.front() == '"') {
            std::string error;
            const auto unquoted = UnquoteText(value, error);
            if (!unquoted) throw DataSourceError(file, lineNo, error);
            entry.value = *unquoted;
        } else {
            entry.value = std::string(value);
        }
        section.entries.push_back(std::move(entry));
    }
    return doc;
}

std::string ReadSourceFile(const std::string& path) {
    const auto bytes = base::readFileBytes(path, kMaxSourceBytes);
    if (!bytes) throw DataSourceError(path, 0, "cannot read the file");
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// Entries are checked in file order. The first key not in keys throws and names that entry's own
// line.
void RequireKnownKeys(const SourceDocument& doc, const SourceSection& section,
                      std::initializer_list<std::string_view> keys) {
    for (const SourceEntry& e : section.entries)
        if (std::find(keys.begin(), keys.end(), e.key) == keys.end())
            throw DataSourceError(doc.file, e.line, "unknown key '" + e.key + "' in [" + section.name + "]");
}

} // namespace ir::mkdata
