/*
 * Turns device texts into slot keys. Each of the two slot loads passes its own value reader to
 * ReadSlotKeys, which walks the key lines and collects keys; StoreSlotKeys then writes the slot's
 * header and places the keys through KeyPlacement. Plain texts take protocol values and raw waves.
 * Raw waves are recognised through DecodeWaveWithRetries on the shared decoder, which keeps the
 * tolerances of its last attempt. A project text is cut at the end markers and loaded slot by slot
 * into a copy, which replaces the project only when no slot fails with an error.
 */
#include "core/DeviceTextLoader.h"

#include "base/FileIo.h"
#include "core/DecodeRetries.h"
#include "core/KeyPlacement.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"
#include "engine/EngineState.h"
#include "engine/FormatQueries.h"
#include "engine/ProntoImport.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace ir::core {

namespace {

// A duration in us must stay within Int32 once scaled to 0.1 us.
constexpr std::int32_t kMaxDurationUs = std::numeric_limits<std::int32_t>::max() / 10;

// What one key value gives: a key, a line to skip, or an error that ends the load.
enum class ValueOutcome { Taken, Skipped, TooManyParams, BadNumber };

// The number of user parameters of entry libIndex, or -1 when it is no entry.
std::int32_t ParamCountOf(const engine::ProtocolList& library, std::int32_t libIndex) {
    // Covers FindProtocolIn's -1 as well as any recognition index that names no entry, so callers
    // test a single value.
    if (libIndex < 0 || static_cast<std::size_t>(libIndex) >= library.size()) return -1;
    return engine::CountTrueParams(*library[static_cast<std::size_t>(libIndex)].format);
}

// The key lines after "Button's counts" through readValue, at most 255 keys.
template <typename ReadValue>
DeviceTextResult ReadSlotKeys(const DeviceTextLines& lines, ReadValue readValue, CodeKeys& keys) {
    // Without a count line, LineAfter gives 0 and every line is read, header lines included; their
    // values go to readValue like any others.
    const std::int32_t countLine = IndexOfLineName(lines, kButtonCountName);
    // Only taken keys count toward the cap; skipped and blank lines do not. Lines after the 255th
    // key are never read.
    for (std::size_t i = LineAfter(countLine); i < lines.size() && keys.size() < kMaxSlotTextKeys; ++i) {
        const std::string_view line = lines[i];
        if (engine::TrimAscii(line).empty()) continue;
        CodeKey key;
        // A line without "=" reaches readValue as an empty value. The key is fresh for each line,
        // so whatever a reader wrote before skipping is dropped with it.
        switch (readValue(LineValue(line), key)) {
        case ValueOutcome::Skipped:
            continue;
        case ValueOutcome::TooManyParams:
            return DeviceTextResult::TooManyParams;
        case ValueOutcome::BadNumber:
            return DeviceTextResult::BadNumber;
        case ValueOutcome::Taken:
            break;
        }
        // "12,Power" gives number 12 and name "Power". ParseKeyNumber leaves number untouched when
        // it fails, so "Power" alone gives number -1 and an empty name, because only the second
        // piece is taken as a name.
        const engine::StringList nameParts = engine::SplitTrim(LineName(line), ',');
        std::int32_t number = -1;
        if (!nameParts.empty()) ParseKeyNumber(nameParts[0], number); // -1 when it is no number
        key.KeyIndex = number;
        key.Name = nameParts.size() > 1 ? KeyNameOf(nameParts[1]) : std::string();
        keys.push_back(std::move(key));
    }
    return DeviceTextResult::Ok;
}

} // namespace

void DeviceTextLoader::StoreSlotKeys(Project& info, const DeviceTextLines& lines, CodeKeys& keys,
                                     std::int64_t slot, std::vector<std::string>* notPlaced) const {
    const auto s = static_cast<std::size_t>(slot);
    info.CodeNumber[s] = std::string(kFileCodeNumber);
    // Header names carry their two leading blanks, so an unindented "Brand=" line is not found;
    // case is ignored, blanks are not. Values are cut to the slot's field sizes.
    info.Brand[s] = FitShortString(LineValueOf(lines, kBrandName), kSlotBrandCapacity);
    info.Model[s] = FitShortString(LineValueOf(lines, kModelName), kSlotModelCapacity);
    info.Device[s] = FitShortString(LineValueOf(lines, kDeviceName), kSlotDeviceCapacity);
    info.CodeSetId[s] = -1;
    info.SlotWaves[s].clear();
    KeyPlacement placement(info, names_, library_);
    // The keymap value is compared exactly, untrimmed and with case, so "Universal" places keys by
    // number.
    if (LineValueOf(lines, kKeymapName) == kUniversalKeymap) {
        const std::vector<std::string> left = placement.AssignKeysByName(keys, slot);
        // In a project load, notPlaced already holds names from earlier slots, so the find keeps
        // each name once across all of them.
        if (notPlaced != nullptr)
            for (const std::string& name : left)
                if (std::find(notPlaced->begin(), notPlaced->end(), name) == notPlaced->end())
                    notPlaced->push_back(name);
    } else
        placement.AssignKeysByIndex(keys, slot);
    info.SlotState[s] = kSlotFromFile;
    info.HistoryMark = -1;
}

DeviceTextLoader::DeviceTextLoader(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                   const KeyNameStore& names, const CoreState& core,
                                   const MessageReporter& reporter)
    : library_(library), decoder_(decoder), names_(names), core_(core), reporter_(reporter) {}

// "38000 900,-450,560" gives carrier 38000 and durations 9000, -4500, 5600 in 0.1 us. A space
// inside the duration list makes more than two pieces, so the value is no key.
RawValueResult DeviceTextLoader::ParseRawKeyValue(std::string_view valueText, CodeKey& key) const {
    const engine::StringList pieces = engine::SplitTrim(valueText, ' ');
    if (pieces.size() != 2) return RawValueResult::NotAKey;
    std::int32_t carrierHz = 0;
    if (!ParseDecimal32(pieces[0], carrierHz)) return RawValueResult::BadNumber;
    const engine::StringList values = engine::SplitTrim(pieces[1], ',');
    if (values.size() < 3) return RawValueResult::NotAKey;
    engine::Int32List durations01us;
    durations01us.reserve(values.size());
    for (const std::string& value : values) {
        std::int32_t us = 0;
        // Bounding each duration by Int32 max / 10 in either direction keeps us * 10 in range:
        // 214748364 us becomes 2147483640.
        if (!ParseDecimal32(value, us) || us > kMaxDurationUs || us < -kMaxDurationUs)
            return RawValueResult::BadNumber;
        durations01us.push_back(us * 10);
    }

    // bestOnly gives at most one result. A recognition that fails or reports an error gives none,
    // and the key then keeps the wave.
    const engine::RecognitionResults results =
        DecodeWaveWithRetries(library_, decoder_, durations01us, carrierHz, true, core_, reporter_);
    // Both are reset so that no code or wave from the key's earlier content stays beside the new
    // one.
    key.Params = {};
    key.Wave = {};
    if (!results.empty() && ParamCountOf(library_, results.front().libIndex) >= 0) {
        key.LibIndex = results.front().libIndex;
        std::size_t n = 0;
        // Toggle parameters are skipped and only the first kKeyParamCount of the others are kept;
        // any further ones are dropped.
        for (const engine::UserParameter& p : results.front().parameters)
            if (!p.toggle && n < kKeyParamCount) key.Params[n++] = p.value;
    } else {
        key.LibIndex = -1;
        key.Wave.carrierHz = carrierHz;
        key.Wave.durations01us = std::move(durations01us);
    }
    return RawValueResult::Taken;
}

DeviceTextResult DeviceTextLoader::LoadDeviceTextIntoSlot(Project& info, const DeviceTextLines& lines,
                                                          std::int64_t slot,
                                                          std::vector<std::string>* notPlaced) const {
    if (!IsSlotIndex(slot)) return DeviceTextResult::NoKeys;
    const auto readValue = [this](std::string_view value, CodeKey& key) {
        // Only raw waves hold commas, so such a value goes to ParseRawKeyValue. Its NotAKey skips
        // the line; its BadNumber ends the load.
        if (value.find(',') != std::string_view::npos) {
            switch (ParseRawKeyValue(value, key)) {
            case RawValueResult::Taken:
                return ValueOutcome::Taken;
            case RawValueResult::NotAKey:
                return ValueOutcome::Skipped;
            case RawValueResult::BadNumber:
                return ValueOutcome::BadNumber;
            }
        }
        const engine::StringList pieces = engine::SplitTrim(value, ' ');
        if (pieces.size() < 2) return ValueOutcome::Skipped;
        // For "0051 1 2 C" the protocol is looked up as "PID0051" and its parameters are read from
        // the hex pieces 1, 2 and C. An unknown protocol, too few pieces or a bad piece skips the
        // line; extra pieces are ignored.
        const std::int32_t libIndex = engine::FindProtocolIn(library_, "PID" + pieces[0]);
        const std::int32_t paramCount = ParamCountOf(library_, libIndex);
        if (paramCount < 0) return ValueOutcome::Skipped;
        // A known protocol with more parameters than a key holds ends the whole load instead of
        // skipping the line.
        if (paramCount > static_cast<std::int32_t>(kKeyParamCount)) return ValueOutcome::TooManyParams;
        if (pieces.size() < static_cast<std::size_t>(paramCount) + 1) return ValueOutcome::Skipped;
        for (std::int32_t i = 0; i < paramCount; ++i)
            if (!ParseHex64(pieces[static_cast<std::size_t>(i) + 1], key.Params[static_cast<std::size_t>(i)]))
                return ValueOutcome::Skipped;
        key.LibIndex = libIndex;
        return ValueOutcome::Taken;
    };
    CodeKeys keys;
    const DeviceTextResult read = ReadSlotKeys(lines, readValue, keys);
    if (read != DeviceTextResult::Ok) return read;
    if (keys.empty()) return DeviceTextResult::NoKeys;

    StoreSlotKeys(info, lines, keys, slot, notPlaced);
    return DeviceTextResult::Ok;
}

DeviceTextResult DeviceTextLoader::LoadDeviceFileIntoSlot(Project& info,
                                                          const std::filesystem::path& fileName,
                                                          std::int64_t slot,
                                                          std::vector<std::string>* notPlaced) const {
    // The file is read before the slot is checked, so an unreadable file gives Missing even for a
    // bad slot.
    const auto bytes = base::readFileBytes(fileName, kMaxDeviceFileBytes);
    if (!bytes) return DeviceTextResult::Missing;
    if (!IsSlotIndex(slot)) return DeviceTextResult::NoKeys;
    const DeviceTextLines lines = DecodeDeviceTextLines(*bytes);
    const auto readValue = [this](std::string_view value, CodeKey& key) {
        // The whole value must import as a Pronto code. Anything else, including a protocol with
        // more than kKeyParamCount parameters, is skipped and never treated as an error.
        const std::optional<engine::ProtocolCode> code = engine::ImportProntoCode(library_, decoder_, value);
        if (!code) return ValueOutcome::Skipped;
        const std::int32_t paramCount = ParamCountOf(library_, code->libIndex);
        if (paramCount < 0 || paramCount > static_cast<std::int32_t>(kKeyParamCount))
            return ValueOutcome::Skipped;
        key.LibIndex = code->libIndex;
        for (std::size_t i = 0; i < code->values.size() && i < kKeyParamCount; ++i)
            key.Params[i] = code->values[i];
        return ValueOutcome::Taken;
    };
    CodeKeys keys;
    // This reader returns only Taken or Skipped, so ReadSlotKeys can only give Ok here.
    ReadSlotKeys(lines, readValue, keys);
    if (keys.empty()) return DeviceTextResult::NoKeys;

    StoreSlotKeys(info, lines, keys, slot, notPlaced);
    return DeviceTextResult::Ok;
}

DeviceTextResult DeviceTextLoader::LoadProjectText(Project& info, std::span<const std::uint8_t> stream,
                                                   std::vector<std::string>* notPlaced) const {
    // The load works on a copy, so info and notPlaced change only at the end and an aborting slot
    // leaves both as they were.
    Project loaded = info;
    std::vector<std::string> left;
    ClearAllSlots(loaded);
    const DeviceTextLines lines = DecodeDeviceTextLines(stream);
    const std::size_t slots = std::min<std::size_t>(loaded.SlotCount, kSlotCount);
    std::size_t next = 0;
    for (std::size_t slot = 0; slot < slots && next < lines.size(); ++slot) {
        std::size_t end = next;
        // A slot's text ends at any line that contains the marker, even with other text around it.
        // A last text without a marker runs to the end of the lines.
        while (end < lines.size() && lines[end].find(kDeviceTextEndMarker) == std::string::npos)
            ++end;
        // An empty segment, such as a marker line right after another, stops the load and leaves
        // the remaining slots cleared.
        if (end == next) break;
        const DeviceTextLines text(lines.begin() + static_cast<std::ptrdiff_t>(next),
                                   lines.begin() + static_cast<std::ptrdiff_t>(end));
        const DeviceTextResult result =
            LoadDeviceTextIntoSlot(loaded, text, static_cast<std::int64_t>(slot), &left);
        // Only these two results abort the load. NoKeys, including the one given for a blank
        // segment after the last marker, leaves that slot as ClearAllSlots left it.
        if (result == DeviceTextResult::TooManyParams || result == DeviceTextResult::BadNumber) return result;
        // The blank line written after a marker starts the next segment, which does no harm
        // because blank lines are never keys.
        next = end + 1;
    }
    loaded.HistoryMark = -1;
    info = std::move(loaded);
    // notPlaced is replaced rather than appended to.
    if (notPlaced != nullptr) *notPlaced = std::move(left);
    return DeviceTextResult::Ok;
}

} // namespace ir::core
