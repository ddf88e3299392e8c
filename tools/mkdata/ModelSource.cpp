/*
 * Parses a model source text into a ModelDesign and checks it. ReadSourceDocument splits the text
 * into sections; the predicate marks [keys] and [keyset N], the sections read below as rows.
 * ModelReader reads the [model] values, one KeyDesign per [keys] row and one KeySetDesign per
 * [keyset N]. Only after every section is read does it run checkKeys and checkKeySets, which need
 * the whole key list. Every fault throws DataSourceError with the file and a line, or 0 when no
 * single line is to blame. The design's entries are the keys whose role is Key, so shift and mark
 * buttons take no record entry.
 */
#include "ModelSource.h"

#include "DataSourceError.h"
#include "SourceDocument.h"
#include "TextSyntax.h"
#include "base/TextCodec.h"
#include "core/ModelRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ir::mkdata {

namespace {

constexpr std::size_t kMaxTabs = 5;
constexpr std::int32_t kMaxGridColumns = 8;
constexpr std::int32_t kMaxGridRows = 30;
constexpr std::size_t kMaxKeySetParams = 8;
// Kept one below 65535 so the default KeyID plus one still fits the record's uint16 field.
constexpr std::int64_t kMaxDefaultKeyId = 65534;

// Colour words are matched exactly, so "Red" is unknown.
const std::vector<std::string>& keyColors() {
    static const std::vector<std::string> colors{"red", "green", "yellow", "blue", "orange", "teal", "grey"};
    return colors;
}

// Name limits are counted in GB bytes, where one character can take more than one byte.
std::size_t gbSize(std::string_view utf8) {
    return base::utf8ToGb(utf8).size();
}

// Trims only spaces and tabs.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Always answers at least one part and keeps empty ones: "a,,b" gives "a", "", "b", and "" gives
// one empty part. Each part is trimmed.
std::vector<std::string> splitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = text.find(separator, pos);
        parts.push_back(trimmed(text.substr(pos, end == std::string_view::npos ? end : end - pos)));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return parts;
}

// The whole text must be hex digits, at most 16 of them, with no "0x" prefix or sign, and the
// value must not exceed maxValue. With maxValue 0xFF, "1F" gives 31 and "100" fails.
std::optional<std::uint64_t> parseHex(std::string_view text, std::uint64_t maxValue) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size() || value > maxValue) return std::nullopt;
    return value;
}

// A decimal number that must use up the whole text and be finite, so "inf" and "nan" fail;
// fractions such as "0.5" are allowed.
std::optional<double> parseCells(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Used once per text: read() moves design_ out.
class ModelReader {
  public:
    ModelReader(const std::string& text, const std::string& file)
        : doc_(ReadSourceDocument(
              text, file, [](std::string_view s) { return s == "keys" || s.substr(0, 7) == "keyset "; })) {
        design_.file = file;
    }

    // Sections are taken in source order. [model] and [keys] may appear at most once, [keyset N]
    // any number of times, and any other section fails.
    ModelDesign read() {
        bool haveModel = false;
        bool haveKeys = false;
        for (const SourceSection& section : doc_.sections) {
            if (section.name == "model") {
                if (haveModel) fail(section.line, "[model] is given twice");
                readModel(section);
                haveModel = true;
            } else if (section.name == "keys") {
                if (haveKeys) fail(section.line, "[keys] is given twice");
                for (const SourceRow& row : section.rows)
                    design_.keys.push_back(readKey(row));
                haveKeys = true;
            } else if (section.name.substr(0, 7) == "keyset ") {
                readKeySet(section);
            } else {
                fail(section.line, "unknown section [" + section.name + "]");
            }
        }
        if (!haveModel) fail(0, "no [model] section");
        if (!haveKeys) fail(0, "no [keys] section");
        // Run after every section has been read, because key sets refer to key ids and [keyset N]
        // may come before [keys].
        checkKeys();
        checkKeySets();
        return std::move(design_);
    }

  private:
    // Marked noreturn, so callers can use a value right after failing on its absence.
    [[noreturn]] void fail(std::int32_t line, const std::string& message) const {
        throw DataSourceError(doc_.file, line, message);
    }

    // Fails on a missing key and on an empty value alike.
    std::string required(const SourceSection& section, std::string_view key) const {
        const auto value = section.value(key);
        if (!value || value->empty()) fail(section.line, "[model] needs " + std::string(key));
        return *value;
    }

    // A missing key answers fallback; a present value outside low .. high fails at that entry's
    // line.
    std::int64_t number(const SourceSection& section, std::string_view key, std::int64_t low,
                        std::int64_t high, std::int64_t fallback) const {
        const SourceEntry* entry = section.entry(key);
        if (!entry) return fallback;
        const auto value = ParseInteger(entry->value, low, high);
        if (!value)
            fail(entry->line, std::string(key) + " must be a number from " + std::to_string(low) + " to " +
                                  std::to_string(high));
        return *value;
    }

    // A missing flag means false; only the words that ParseByteWord maps to 0 or 1 are accepted.
    bool flag(const SourceSection& section, std::string_view key) const {
        const SourceEntry* entry = section.entry(key);
        if (!entry) return false;
        const auto value = ParseByteWord(entry->value, kFlagWords);
        if (!value || *value > 1) fail(entry->line, std::string(key) + " must be yes or no");
        return *value == 1;
    }

    // Cells are split on spaces; the empty cells left by repeated spaces are skipped.
    template <typename T> std::vector<T> hexList(const SourceEntry& entry, std::uint64_t maxValue) const {
        std::vector<T> values;
        for (const std::string& cell : splitOn(entry.value, ' ')) {
            if (cell.empty()) continue;
            const auto value = parseHex(cell, maxValue);
            if (!value) fail(entry.line, "'" + cell + "' is no hexadecimal value of this table");
            values.push_back(static_cast<T>(*value));
        }
        return values;
    }

    void readModel(const SourceSection& section) {
        RequireKnownKeys(doc_, section,
                         {"id", "name", "modelType", "deviceType", "pages", "splitModel", "splitCount",
                          "grid", "body", "table1", "table2"});
        const std::string id = required(section, "id");
        // Exactly four hex digits: "00a1" gives 0x00A1, while "a1" fails.
        const auto modelId = id.size() == 4 ? parseHex(id, 0xFFFF) : std::nullopt;
        if (!modelId) fail(section.entry("id")->line, "id must be four hexadecimal digits");
        design_.modelId = static_cast<std::uint16_t>(*modelId);

        design_.name = required(section, "name");
        if (gbSize(design_.name) > core::kModelNameCapacity)
            fail(section.entry("name")->line, "the name is longer than 19 bytes");
        design_.modelType = static_cast<std::uint8_t>(number(section, "modelType", 0, 255, 0));
        design_.deviceType = static_cast<std::uint8_t>(number(section, "deviceType", 0, 2, 0));

        // Always gives at least one page, because the value is non-empty and splitOn answers at
        // least one part. An empty name, as in "A,,B", fails.
        for (const std::string& page : splitOn(required(section, "pages"), ',')) {
            if (page.empty() || gbSize(page) > core::kModelPageNameCapacity)
                fail(section.entry("pages")->line, "a page name is empty or longer than 15 bytes");
            design_.pages.push_back(page);
        }
        if (design_.pages.size() > kMaxTabs) fail(section.entry("pages")->line, "at most 5 pages (tabs)");

        design_.splitModel = flag(section, "splitModel");
        design_.splitCount = static_cast<std::uint8_t>(number(section, "splitCount", 0, 255, 0));

        const std::string grid = required(section, "grid");
        // "4x12" and "4 x 12" both give 4 columns and 12 rows, because both sides are trimmed.
        const auto sides = splitOn(grid, 'x');
        const auto columns = sides.size() == 2 ? ParseInteger(sides[0], 1, kMaxGridColumns) : std::nullopt;
        const auto rows = sides.size() == 2 ? ParseInteger(sides[1], 1, kMaxGridRows) : std::nullopt;
        if (!columns || !rows)
            fail(section.entry("grid")->line, "grid must be 'columns x rows' (up to 8 x 30)");
        design_.gridColumns = static_cast<std::int32_t>(*columns);
        design_.gridRows = static_cast<std::int32_t>(*rows);

        if (const SourceEntry* body = section.entry("body")) {
            const auto rgb = body->value.size() == 6 ? parseHex(body->value, 0xFFFFFF) : std::nullopt;
            if (!rgb) fail(body->line, "body must be six hexadecimal digits (rrggbb)");
            design_.bodyRgb = static_cast<std::uint32_t>(*rgb);
        }

        const SourceEntry* table1 = section.entry("table1");
        const SourceEntry* table2 = section.entry("table2");
        // Both tables are optional, even for model types 4 and 5.
        const bool tables = design_.modelType == 4 || design_.modelType == 5;
        if ((table1 || table2) && !tables)
            fail((table1 ? table1 : table2)->line, "only model types 4 and 5 carry model tables");
        if (table1) design_.table1 = hexList<std::uint32_t>(*table1, 0xFFFFFFFFu);
        if (table2) design_.table2 = hexList<std::uint16_t>(*table2, 0xFFFFu);
    }

    // "2,3" gives column 2, row 3, size 1 x 1; "0,0.5,2,1" gives a fractional place. A 1e-9 slack
    // keeps, for example, column 7.5 with width 0.5 inside 8 columns despite rounding.
    CellPlace readPlace(const SourceRow& row, const std::string& text) const {
        const auto parts = splitOn(text, ',');
        if (parts.size() != 2 && parts.size() != 4)
            fail(row.line, "place must be 'col,row' or 'col,row,width,height'");
        std::vector<double> values;
        for (const std::string& part : parts) {
            const auto value = parseCells(part);
            if (!value) fail(row.line, "'" + part + "' is no number of cells");
            values.push_back(*value);
        }
        CellPlace place{values[0], values[1], 1, 1};
        if (values.size() == 4) {
            place.width = values[2];
            place.height = values[3];
        }
        if (place.col < 0 || place.row < 0 || place.width <= 0 || place.height <= 0 ||
            place.col + place.width > design_.gridColumns + 1e-9 ||
            place.row + place.height > design_.gridRows + 1e-9)
            fail(row.line, "the place lies outside the " + std::to_string(design_.gridColumns) + " x " +
                               std::to_string(design_.gridRows) + " grid");
        return place;
    }

    // Shape words are matched exactly and case-sensitively.
    static std::optional<ButtonShape> shapeOf(std::string_view text) {
        static const std::pair<std::string_view, ButtonShape> shapes[] = {
            {"rect", ButtonShape::Rect},       {"round", ButtonShape::Round},
            {"pill", ButtonShape::Pill},       {"up", ButtonShape::ArrowUp},
            {"down", ButtonShape::ArrowDown},  {"left", ButtonShape::ArrowLeft},
            {"right", ButtonShape::ArrowRight}};
        for (const auto& [word, shape] : shapes)
            if (word == text) return shape;
        return std::nullopt;
    }

    // Cells, in order: name, key id, KeyID, place, shape, then any flags. A key id of "none" makes
    // an empty entry, "-" makes a shift or mark button with no entry, and anything else must be 1
    // .. 254. A "-" KeyID, place or shape leaves that field at its default.
    KeyDesign readKey(const SourceRow& row) const {
        if (row.cells.size() < 5) fail(row.line, "a key row needs name, key id, KeyID, place and shape");
        KeyDesign key;
        key.line = row.line;
        key.name = row.cells[0];
        key.label = key.name;

        const std::string& keyId = row.cells[1];
        bool entry = true;
        if (keyId == "none") {
            key.emptyEntry = true;
            key.keyId = core::kEmptyKeyId;
        } else if (keyId == "-") {
            entry = false;
        } else {
            const auto value = ParseInteger(keyId, 1, 254);
            if (!value) fail(row.line, "the key id must be 1 .. 254, 'none' or '-'");
            key.keyId = static_cast<std::uint8_t>(*value);
        }

        if (row.cells[2] != "-") {
            const auto value = ParseInteger(row.cells[2], 0, kMaxDefaultKeyId);
            if (!value) fail(row.line, "the KeyID must be 0 .. 65534 or '-'");
            key.defaultKeyId = static_cast<std::int32_t>(*value);
        }
        if (row.cells[3] != "-") key.place = readPlace(row, row.cells[3]);
        if (row.cells[4] != "-") {
            const auto shape = shapeOf(row.cells[4]);
            if (!shape) fail(row.line, "unknown shape '" + row.cells[4] + "'");
            key.shape = *shape;
        }

        // A later flag overrides an earlier one of the same kind, so "macro special" gives a
        // special key. The label defaults to the name.
        for (std::size_t i = 5; i < row.cells.size(); ++i) {
            const std::string& f = row.cells[i];
            if (f == "learn") {
                key.learnable = true;
            } else if (f == "hidden") {
                key.hidden = true;
            } else if (f == "macro") {
                key.kind = core::kKeyKindMacro;
            } else if (f == "special") {
                key.kind = core::kKeyKindSpecial;
            } else if (f == "shift") {
                key.role = ButtonRole::Shift;
            } else if (f == "mark") {
                key.role = ButtonRole::Mark;
            } else if (f.substr(0, 6) == "label=") {
                key.label = f.substr(6);
            } else if (f.substr(0, 6) == "color=") {
                key.color = f.substr(6);
                if (std::find(keyColors().begin(), keyColors().end(), key.color) == keyColors().end())
                    fail(row.line, "unknown colour '" + key.color + "'");
            } else {
                fail(row.line, "unknown flag '" + f + "'");
            }
        }

        if (key.name.empty()) fail(row.line, "empty key name");
        // entry is true exactly when the role is Key. So "-" on a plain key fails, and a numeric
        // key id on a shift button fails.
        if (entry == (key.role != ButtonRole::Key))
            fail(row.line, "a shift or mark button has the key id '-', and only those have it");
        if (key.role != ButtonRole::Key && !key.place) fail(row.line, "a shift or mark button needs a place");
        // Only entries go into the record, so only their names are limited.
        if (key.role == ButtonRole::Key && gbSize(key.name) > core::kModelKeyNameCapacity)
            fail(row.line, "the key name is longer than 15 bytes");
        if ((key.hidden || key.emptyEntry) && key.place)
            fail(row.line, "hidden keys and empty entries have no button (place '-')");
        return key;
    }

    void readKeySet(const SourceSection& section) {
        KeySetDesign set;
        set.line = section.line;
        // The text after "keyset " must be a number 0 .. 9; "keyset 10" fails.
        const auto group = ParseInteger(section.name.substr(7), 0, 9);
        if (!group) fail(section.line, "a key set is [keyset N] with N from 0 to 9");
        set.group = static_cast<std::int32_t>(*group);
        for (const KeySetDesign& other : design_.keySets)
            if (other.group == set.group)
                fail(section.line, "key set " + std::to_string(set.group) + " twice");
        for (const SourceRow& row : section.rows) {
            if (row.cells.size() < 3) fail(row.line, "a key set row needs key id, name and protocol");
            KeySetKey key;
            key.line = row.line;
            const auto keyId = ParseInteger(row.cells[0], 1, 254);
            if (!keyId) fail(row.line, "the key id must be 1 .. 254");
            key.keyId = static_cast<std::uint8_t>(*keyId);
            key.name = row.cells[1];
            key.protocolId = row.cells[2];
            // The protocol must be "PID" followed by four digits, as in PID0012.
            if (key.protocolId.size() != 7 || key.protocolId.substr(0, 3) != "PID" ||
                !std::all_of(key.protocolId.begin() + 3, key.protocolId.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                fail(row.line, "the protocol must be PID and four digits");
            // Rows shorter than 3 cells have already failed, so this subtraction cannot wrap.
            if (row.cells.size() - 3 > kMaxKeySetParams) fail(row.line, "at most 8 parameters");
            for (std::size_t i = 3; i < row.cells.size(); ++i) {
                const auto value = parseHex(row.cells[i], 0xFFFFFFFFu);
                if (!value) fail(row.line, "'" + row.cells[i] + "' is no 32-bit hexadecimal parameter");
                key.params.push_back(static_cast<std::uint32_t>(*value));
            }
            set.keys.push_back(std::move(key));
        }
        if (set.keys.empty()) fail(section.line, "an empty key set");
        design_.keySets.push_back(std::move(set));
    }

    // The epsilon keeps touching edges from counting: a at column 0 with width 1 and b at column 1
    // do not overlap, since 1 < 1 - 1e-9 is false.
    static bool overlaps(const CellPlace& a, const CellPlace& b) {
        constexpr double kEpsilon = 1e-9;
        return a.col < b.col + b.width - kEpsilon && b.col < a.col + a.width - kEpsilon &&
               a.row < b.row + b.height - kEpsilon && b.row < a.row + a.height - kEpsilon;
    }

    // Requires 1 .. kModelKeyEntries entries and a splitCount no larger than the entry count. Key
    // ids must be unique among non-empty entries; empty entries may repeat.
    void checkKeys() {
        const auto entries = design_.entries();
        if (entries.empty()) fail(0, "a model needs key entries");
        if (entries.size() > core::kModelKeyEntries) fail(0, "more than 124 key entries");
        if (design_.splitCount > entries.size()) fail(0, "splitCount is larger than the key table");

        for (std::size_t i = 0; i < entries.size(); ++i) {
            const KeyDesign& key = *entries[i];
            if (design_.splitCount > 0 && key.learnable && i < design_.splitCount)
                fail(key.line, "with splitCount " + std::to_string(design_.splitCount) +
                                   " only entries from that index on are learnable");
            if (key.emptyEntry) continue;
            for (std::size_t j = 0; j < i; ++j)
                if (!entries[j]->emptyEntry && entries[j]->keyId == key.keyId)
                    fail(key.line, "key id " + std::to_string(key.keyId) + " is used twice");
        }
        // The program takes learnability from splitCount when it is set; the design says the same.
        std::size_t index = 0;
        // Rewrites learnable from splitCount in entry order. Shift and mark buttons are not
        // counted and not touched. With splitCount 3, entries 0 .. 2 become fixed and entries 3 on
        // become learnable.
        for (KeyDesign& key : design_.keys)
            if (key.role == ButtonRole::Key && design_.splitCount > 0)
                key.learnable = index++ >= design_.splitCount;

        // A split model needs an even entry count. The second half is the shift layer and takes no
        // place; in the first half, every shown key needs one.
        if (design_.splitModel) {
            if (entries.size() % 2 != 0) fail(0, "a split model needs two halves of equal size");
            const std::size_t half = entries.size() / 2;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const KeyDesign& key = *entries[i];
                if (i >= half && key.place)
                    fail(key.line,
                         "the second half of a split model is the shift layer of the first: no place");
                if (i < half && !key.place && !key.hidden && !key.emptyEntry)
                    fail(key.line, "a shown key needs a place");
            }
        } else {
            for (const KeyDesign* key : entries)
                if (!key->place && !key->hidden && !key->emptyEntry)
                    fail(key->line, "a shown key needs a place");
        }

        // Checks every pair of placed buttons, shift and mark buttons included.
        for (std::size_t i = 0; i < design_.keys.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (design_.keys[i].place && design_.keys[j].place &&
                    overlaps(*design_.keys[i].place, *design_.keys[j].place))
                    fail(design_.keys[i].line, "the button overlaps '" + design_.keys[j].name + "'");
    }

    void checkKeySets() {
        if (!design_.keySets.empty() && (design_.modelType == 4 || design_.modelType == 5))
            fail(design_.keySets.front().line, "model types 4 and 5 carry tables, not key sets");
        // Sorting by group makes the key-sets text follow group order, whatever the order in the
        // source.
        std::sort(design_.keySets.begin(), design_.keySets.end(),
                  [](const KeySetDesign& a, const KeySetDesign& b) { return a.group < b.group; });
        const auto entries = design_.entries();
        for (const KeySetDesign& set : design_.keySets)
            for (const KeySetKey& key : set.keys) {
                // A key set may only name a key id held by a non-empty entry of the model.
                const auto found = std::find_if(entries.begin(), entries.end(), [&](const KeyDesign* e) {
                    return !e->emptyEntry && e->keyId == key.keyId;
                });
                if (found == entries.end())
                    fail(key.line, "no key of the model has the key id " + std::to_string(key.keyId));
            }
    }

    SourceDocument doc_;
    ModelDesign design_;
};

} // namespace

// The pointers point into keys and stay valid only while keys is not resized.
std::vector<const KeyDesign*> ModelDesign::entries() const {
    std::vector<const KeyDesign*> list;
    for (const KeyDesign& key : keys)
        if (key.role == ButtonRole::Key) list.push_back(&key);
    return list;
}

// An index out of range answers false. A set splitCount overrides the key's own flag.
bool ModelDesign::isLearnable(std::size_t entryIndex) const {
    const auto list = entries();
    if (entryIndex >= list.size()) return false;
    if (splitCount > 0) return entryIndex >= splitCount;
    return list[entryIndex]->learnable;
}

// Throws DataSourceError on the first fault found.
ModelDesign ReadModelSource(const std::string& text, const std::string& file) {
    return ModelReader(text, file).read();
}

} // namespace ir::mkdata
