/*
 * Parses up.txt into a case-insensitive map from name to value and records which numeric indexes
 * appear in filename<i> and filedate<i> lines. Lookups go by lower-cased name and trim every value
 * except filedate. softid, last_setupid and filecount become integers with fallbacks. EntryCount
 * and ListedEntries combine filecount with the recorded indexes, so a walk over the entries costs
 * only as much as the lines that are present.
 */
#include "web/UpdateList.h"

#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "web/WebText.h"

#include <algorithm>

namespace ir::web {

namespace {

// The index of "filename<i>" or "filedate<i>" (lower-cased), written as "<i>" is written:
// decimal without leading zeros. -1 for any other name.
std::int64_t entryIndexOf(std::string_view name) {
    for (const std::string_view prefix : {std::string_view("filename"), std::string_view("filedate")}) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view digits = name.substr(prefix.size());
        // "filename12" gives 12, while "filename012", "filename" and "filename1a" give -1. Ten
        // digits at most keep the value within int64.
        if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return -1;
        std::int64_t index = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return -1;
            index = index * 10 + (c - '0');
        }
        return index;
    }
    return -1;
}

// Falls back when the text is empty or does not parse as a 32-bit integer.
std::int32_t integerOr(const std::string& text, std::int32_t fallback) {
    std::int32_t value = 0;
    return ir::base::tryParseInt32(text, value) ? value : fallback;
}

} // namespace

void UpdateList::Clear() {
    values_.clear();
    indexEnd_ = 0;
    indexes_.clear();
}

void UpdateList::LoadText(std::string_view text) {
    Clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // A CR LF pair is consumed as a single break, so it yields no empty line.
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;

        const std::size_t eq = line.find('=');
        // Lines without '=' or with an empty name are ignored.
        if (eq == std::string_view::npos || eq == 0) continue;
        std::string name = ir::base::toLowerAscii(line.substr(0, eq));
        const std::int64_t index = entryIndexOf(name);
        // The index is recorded even when the line itself loses to an earlier one of the same
        // name; a repeated index appears only once in the set.
        if (index >= 0) {
            indexEnd_ = std::max(indexEnd_, index + 1);
            indexes_.insert(index);
        }
        // emplace does not overwrite, which is how the first line of a name wins.
        values_.emplace(std::move(name), std::string(line.substr(eq + 1)));
    }
}

std::string UpdateList::RawValue(std::string_view name) const {
    const auto it = values_.find(ir::base::toLowerAscii(name));
    return it == values_.end() ? std::string() : it->second;
}

std::string UpdateList::Value(std::string_view name) const {
    return std::string(base::TrimControl(RawValue(name)));
}

std::int32_t UpdateList::softid() const {
    return integerOr(Value("softid"), 0);
}

bool UpdateList::softidIsInteger() const {
    std::int32_t value = 0;
    return ir::base::tryParseInt32(Value("softid"), value);
}

std::int32_t UpdateList::last_setupid() const {
    return integerOr(Value("last_setupid"), -1);
}

std::int32_t UpdateList::filecount() const {
    return integerOr(Value("filecount"), 0);
}

std::string UpdateList::filename(std::int32_t i) const {
    return Value("filename" + std::to_string(i));
}

std::string UpdateList::filedate(std::int32_t i) const {
    // Raw, so the date reaches the date comparison untrimmed.
    return RawValue("filedate" + std::to_string(i));
}

std::string UpdateList::filehash(std::int32_t i) const {
    return base::toLowerAscii(Value("filehash" + std::to_string(i)));
}

std::int32_t UpdateList::EntryCount() const {
    const std::int32_t count = filecount();
    if (count <= 0) return 0;
    // A filecount of 1000000 with lines up to filename3 gives 4.
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, indexEnd_));
}

std::vector<std::int32_t> UpdateList::ListedEntries() const {
    const std::int64_t count = filecount();
    std::vector<std::int32_t> entries;
    for (const std::int64_t index : indexes_) {
        // The set is ordered, so the first index at or above filecount ends the walk; a
        // non-integer filecount gives 0 and no entries.
        if (index >= count) break;
        entries.push_back(static_cast<std::int32_t>(index));
    }
    return entries;
}

} // namespace ir::web
