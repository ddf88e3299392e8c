/*
 * Keeps the editor's rows as text cells and converts them to and from code keys against the
 * protocol library. The load overloads fill rows from keys or a stored record, and setCell,
 * chooseProtocol, clearRow and applyLearned edit them and set the modified flag. collectKeys
 * validates the edits and rebuilds keys, while saveTarget and stored settle which record a save
 * goes to. A row's protocol is looked up from its trimmed id text on every use, so code-column
 * counts always follow the protocol text currently in the row.
 */
#include "library/models/CodeSetEditorModel.h"

#include "base/TextTrim.h"
#include "core/DecodeRetries.h"
#include "core/ParameterRange.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "engine/DigitHelpers.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

namespace ir::library {

namespace {

// An empty view also passes, so callers test for blank text first.
bool allHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Cut on a UTF-8 character boundary.
std::string cutName(std::string_view name) {
    // Backs off from the capacity over UTF-8 continuation bytes (10xxxxxx), so a multi-byte
    // character at the limit is dropped whole instead of being split.
    if (name.size() <= core::kKeyNameCapacity) return std::string(name);
    std::size_t n = core::kKeyNameCapacity;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return std::string(name.substr(0, n));
}
} // namespace

CodeSetEditorModel::CodeSetEditorModel(const engine::ProtocolList& library) : library_(library) {}

std::int32_t CodeSetEditorModel::libIndexOf(std::string_view protocolId) const {
    const std::string_view id = base::Trim(protocolId, base::kSpaceTab);
    // A blank id means no protocol, without a library search.
    return id.empty() ? -1 : engine::FindProtocolIn(library_, id);
}

CodeSetEditorModel::RowCode CodeSetEditorModel::rowCode(std::size_t row) const {
    RowCode code;
    if (row >= rows_.size()) return code;
    const Row& r = rows_[row];
    code.libIndex = libIndexOf(r.protocolId);
    if (code.libIndex < 0) return code;
    // Only as many values as the protocol has parameters are read, and never more than the eight
    // columns.
    const int count = std::min(
        kCodeColumns, engine::CountTrueParams(*library_[static_cast<std::size_t>(code.libIndex)].format));
    for (int p = 0; p < count; ++p) {
        const auto v = parseParam(r.codes[static_cast<std::size_t>(p)]);
        // A parsed value is at most 0xFFFFFFFF; the uint32 round trip gives the int32 with the
        // same bits, so FFFFFFFF becomes -1.
        code.values.push_back(v ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*v)) : 0);
    }
    return code;
}

std::string CodeSetEditorModel::paramText(const engine::UserParameter& param, std::int32_t digitBase,
                                          std::int64_t value) {
    // A negative value that fits in 32 bits becomes its unsigned pattern, so -1 is shown as
    // FFFFFFFF.
    if (value < 0 && value >= INT32_MIN) value = static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
    std::string text = engine::FieldToHex(param.digitCount, digitBase, false, value);
    // A value wider than its field is shown whole, as it was typed, never cut to the field.
    char whole[24];
    std::snprintf(whole, sizeof whole, "%llX", static_cast<unsigned long long>(value));
    // When the plain hex of the value has more digits than the field text, the plain hex is shown
    // instead.
    if (std::strlen(whole) > text.size()) text = whole;
    return text;
}

std::optional<std::int64_t> CodeSetEditorModel::parseParam(std::string_view text) {
    const std::string_view t = base::Trim(text, base::kSpaceTab);
    if (t.empty() || !allHex(t)) return std::nullopt;
    // Leading zeros are stripped before the length check, so "0000000012345678" passes with eight
    // significant digits while "100000000" is refused; an all-zero text leaves no digits and
    // parses as 0.
    const std::string_view digits = t.substr(std::min(t.find_first_not_of('0'), t.size()));
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    // At most eight hex digits always fit in 32 bits, so the conversion cannot overflow.
    if (!digits.empty()) std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    return static_cast<std::int64_t>(v);
}

void CodeSetEditorModel::fillCodes(Row& row, std::int32_t libIndex,
                                   const std::array<std::int64_t, core::kKeyParamCount>& params) const {
    const engine::ProtocolFormat& format = *library_[static_cast<std::size_t>(libIndex)].format;
    // The row takes the library's own id for the protocol, replacing the text it had.
    row.protocolId = format.root().protocol().protocolId;
    const engine::UserParameters user = engine::GetTrueParams(format, false);
    const std::int32_t base = engine::GetDigitBase(format);
    // Only the protocol's user parameters get text; cells beyond them are left untouched.
    for (std::size_t p = 0; p < user.size() && p < core::kKeyParamCount; ++p)
        row.codes[p] = paramText(user[p], base, params[p]);
}

void CodeSetEditorModel::load(std::string dev, std::string br, std::string mo, std::string codeNumber,
                              const core::CodeKeys& keys, std::int32_t recordIndex) {
    device = std::move(dev);
    brand = std::move(br);
    model = std::move(mo);
    codeNumber_ = std::move(codeNumber);
    keys_ = keys;
    recordIndex_ = recordIndex;
    rows_.clear();
    for (const core::CodeKey& key : keys) {
        Row row;
        row.keyId = std::to_string(key.KeyIndex);
        row.name = key.Name;
        // A key whose library index is out of range becomes a row with only its number and name
        // and an empty protocol.
        if (key.LibIndex >= 0 && static_cast<std::size_t>(key.LibIndex) < library_.size())
            fillCodes(row, key.LibIndex, key.Params);
        rows_.push_back(std::move(row));
    }
    modified_ = false;
}

void CodeSetEditorModel::load(const core::UserCodeSet& item, std::int32_t recordIndex) {
    core::CodeKeys keys;
    core::MyDatabaseItemToKeys(item, keys, library_);
    // The delegated load sets the edits, code number, keys_ and record index and clears the
    // modified flag; its rows are then rebuilt below.
    load(item.Device, item.Brand, item.Model, item.RecordId, keys, recordIndex);
    // Keys of protocols the library does not hold take their place among the others.
    rows_.clear();
    std::size_t known = 0;
    // keys is consumed in order, one entry per record key whose protocol the library finds; every
    // other record key becomes its own row at its original place.
    for (const core::UserCodeKey& record : item.Keys) {
        if (engine::FindProtocolIn(library_, engine::TrimAscii(record.ProtocolId)) >= 0) {
            Row row;
            const core::CodeKey& key = keys[known++];
            row.keyId = std::to_string(key.KeyIndex);
            row.name = key.Name;
            fillCodes(row, key.LibIndex, key.Params);
            rows_.push_back(std::move(row));
            continue;
        }
        Row row;
        row.keyId = std::to_string(record.KeyId);
        row.name = record.Name;
        row.protocolId = engine::TrimAscii(record.ProtocolId);
        // Only a row with a non-blank protocol id keeps the stored record to carry through a save.
        if (!row.protocolId.empty()) row.carried = record;
        rows_.push_back(std::move(row));
    }
}

bool CodeSetEditorModel::carries(const Row& row) const {
    // A row carries its stored record only while the library still lacks the protocol and the
    // row's trimmed id still equals the stored one; typing or choosing another protocol ends the
    // carrying.
    return row.carried && libIndexOf(row.protocolId) < 0 &&
           base::Trim(row.protocolId, base::kSpaceTab) == engine::TrimAscii(row.carried->ProtocolId);
}

std::optional<CodeSetEditorModel::Refusal> CodeSetEditorModel::setCell(std::size_t row, int column,
                                                                       std::string_view text) {
    if (row >= rows_.size()) return Refusal{};
    Row& r = rows_[row];
    if (column >= FirstCodeColumn && column < FirstCodeColumn + kCodeColumns) {
        const auto p = static_cast<std::size_t>(column - FirstCodeColumn);
        std::string& cell = r.codes[p];
        // Non-blank text that is not all hex digits empties the cell and is refused.
        if (!base::Trim(text, base::kSpaceTab).empty() && !allHex(text)) {
            cell.clear();
            return Refusal{core::msg::kOnlyHexDigits, {}, {}};
        }
        // A value the field cannot send would be cut to it when programmed.
        const std::int32_t lib = libIndexOf(r.protocolId);
        if (!base::Trim(text, base::kSpaceTab).empty() && lib >= 0) {
            // For a known protocol with a maximum, a value above it, or one parseParam rejects, is
            // refused and the cell keeps its old text; without a maximum any hex text is stored.
            const auto max = core::UserParameterMax(*library_[static_cast<std::size_t>(lib)].format, p);
            const auto value = parseParam(text);
            if (max && (!value || *value > static_cast<std::int64_t>(*max)))
                return Refusal{core::msg::kOutsideFieldRange, std::string(base::Trim(text, base::kSpaceTab)),
                               core::ParameterRangeText(*max)};
        }
        // The cell keeps the text exactly as typed.
        cell = std::string(text);
    } else if (column == KeyIdColumn) {
        r.keyId = std::string(text);
    } else if (column == NameColumn) {
        r.name = std::string(text);
    } else if (column == ProtocolColumn) {
        r.protocolId = std::string(text);
    } else {
        return Refusal{};
    }
    // Only an accepted edit marks the model modified; refusals and unknown columns leave the flag
    // as it was.
    modified_ = true;
    return std::nullopt;
}

int CodeSetEditorModel::codeColumnCount(std::size_t row) const {
    if (row >= rows_.size()) return 0;
    const std::int32_t lib = libIndexOf(rows_[row].protocolId);
    if (lib < 0) return 0;
    return std::min(kCodeColumns, engine::CountTrueParams(*library_[static_cast<std::size_t>(lib)].format));
}

void CodeSetEditorModel::chooseProtocol(std::size_t row, std::int32_t libIndex) {
    // An out-of-range row or library index is ignored and the flag stays as it was.
    if (row >= rows_.size() || libIndex < 0 || static_cast<std::size_t>(libIndex) >= library_.size()) return;
    rows_[row].protocolId = library_[static_cast<std::size_t>(libIndex)].format->root().protocol().protocolId;
    modified_ = true;
}

void CodeSetEditorModel::appendRow() {
    // Appending an empty row does not mark the model modified.
    rows_.emplace_back();
}

void CodeSetEditorModel::clearRow(std::size_t row) {
    if (row >= rows_.size()) return;
    // Resetting to Row{} empties KeyID, name, protocol, every code cell and any carried record.
    rows_[row] = Row{};
    modified_ = true;
}

std::optional<std::size_t> CodeSetEditorModel::applyLearned(std::size_t row,
                                                            const engine::RecognitionResult& result) {
    if (row >= rows_.size() || result.libIndex < 0 ||
        static_cast<std::size_t>(result.libIndex) >= library_.size())
        return std::nullopt;
    std::array<std::int64_t, core::kKeyParamCount> params{};
    std::size_t n = 0;
    // Toggle parameters are skipped, and the remaining values fill the parameter slots in order;
    // any beyond the slots are dropped.
    for (const engine::UserParameter& p : result.parameters)
        if (!p.toggle && n < params.size()) params[n++] = p.value;
    Row& r = rows_[row];
    // Old cells are emptied first, so none from the previous protocol remain past the new
    // protocol's parameters.
    r.codes = {};
    fillCodes(r, result.libIndex, params);
    modified_ = true;
    if (row + 1 < rows_.size()) return row + 1;
    return std::nullopt;
}

CodeSetEditorModel::LearnedWave
CodeSetEditorModel::learnWave(std::size_t row, const engine::Int32List& durations, std::int32_t carrierHz,
                              engine::ProtocolList& library, engine::FormatDecoder& decoder,
                              const core::CoreState& core, const core::MessageReporter& reporter) {
    if (row >= rows_.size()) return {};
    const engine::RecognitionResults results =
        core::DecodeWaveWithRetries(library, decoder, durations, carrierHz, true, core, reporter);
    // With no recognition the row is left unchanged and stored stays false.
    if (results.empty()) return {};
    return {true, applyLearned(row, results.front())};
}

bool CodeSetEditorModel::hasProtocolKeys() const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [this](const Row& r) { return libIndexOf(r.protocolId) >= 0 || carries(r); });
}

std::optional<CodeSetEditorModel::Refusal>
CodeSetEditorModel::collectKeys(core::CodeKeys& keys,
                                std::vector<std::optional<core::UserCodeKey>>* carried) const {
    // The three edits are checked in the order device, brand, model, and the first blank one is
    // refused.
    if (base::Trim(device, base::kSpaceTab).empty()) return Refusal{core::msg::kEnterDeviceType, {}, {}};
    if (base::Trim(brand, base::kSpaceTab).empty()) return Refusal{core::msg::kEnterBrand, {}, {}};
    if (base::Trim(model, base::kSpaceTab).empty()) return Refusal{core::msg::kEnterModel, {}, {}};
    core::CodeKeys out;
    std::vector<std::optional<core::UserCodeKey>> outCarried;
    for (const Row& r : rows_) {
        // A row with blank KeyID, name and protocol is skipped even if its code cells hold text.
        if (base::Trim(r.keyId, base::kSpaceTab).empty() && base::Trim(r.name, base::kSpaceTab).empty() &&
            base::Trim(r.protocolId, base::kSpaceTab).empty())
            continue;
        core::CodeKey key;
        key.Name = cutName(r.name);
        const std::string_view id = base::Trim(r.keyId, base::kSpaceTab);
        std::int32_t keyIndex = -1;
        if (!id.empty()) {
            // KeyID must be a whole decimal int32, so "12a" or a number beyond int32 range is
            // refused; a blank KeyID gives -1.
            const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), keyIndex);
            if (ec != std::errc() || end != id.data() + id.size())
                return Refusal{core::msg::kKeyIdNotNumber, std::string(id), {}};
        }
        key.KeyIndex = keyIndex;
        key.LibIndex = libIndexOf(r.protocolId);
        if (key.LibIndex >= 0) {
            const int count =
                std::min(kCodeColumns,
                         engine::CountTrueParams(*library_[static_cast<std::size_t>(key.LibIndex)].format));
            for (int p = 0; p < count; ++p) {
                const std::string& cell = r.codes[static_cast<std::size_t>(p)];
                // A blank code cell leaves the key's default parameter in place, and cells beyond
                // the protocol's parameter count are not read.
                if (base::Trim(cell, base::kSpaceTab).empty()) continue;
                const auto v = parseParam(cell);
                if (!v) return Refusal{core::msg::kNotHexNumber, cell, {}};
                key.Params[static_cast<std::size_t>(p)] = *v;
            }
        }
        std::optional<core::UserCodeKey> record;
        if (carries(r)) {
            record = *r.carried;
            // The carried record takes the row's current KeyID, but takes its name only when the
            // row's name changed, so an unchanged name keeps the stored text instead of the cut
            // one.
            record->KeyId = key.KeyIndex;
            if (r.name != r.carried->Name) record->Name = key.Name;
        }
        // One carried entry is pushed per key, so the two lists stay index-aligned.
        outCarried.push_back(std::move(record));
        out.push_back(std::move(key));
    }
    // The outputs are written only on success; a refusal leaves keys and carried as they were.
    keys = std::move(out);
    if (carried != nullptr) *carried = std::move(outCarried);
    return std::nullopt;
}

CodeSetEditorModel::SaveTarget CodeSetEditorModel::saveTarget(bool addNew,
                                                              const core::UserCodeSets& items) const {
    // An edited record still within items is saved over without asking; an index outside items
    // falls through to the search.
    if (!addNew && recordIndex_ >= 0 && static_cast<std::size_t>(recordIndex_) < items.size())
        return {recordIndex_, false};
    const std::int32_t same = core::FindMyDatabaseItem(brand, device, model, items);
    // A record matching by brand, device and model asks before it is replaced; no match gives -1,
    // which appends.
    return {same, same >= 0};
}

void CodeSetEditorModel::stored(std::int32_t index, std::string codeNumber, core::CodeKeys keys) {
    recordIndex_ = index;
    codeNumber_ = std::move(codeNumber);
    keys_ = std::move(keys);
    modified_ = false;
}

std::string CodeSetEditorModel::caption(std::string_view title) const {
    // A record index below zero marks a set that has not been stored yet.
    if (recordIndex_ < 0) return std::string(title) + "[New]";
    return std::string(title) + "[" + brand + " " + model + " M" + codeNumber_ + "]";
}

} // namespace ir::library
