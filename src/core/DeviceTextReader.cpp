/*
 * Reads protocol keys from device texts into key lists without touching a project or a decoder.
 * ParseProtocolKeyLine judges a single line. ParseDeviceTextLines and ParseDeviceTextGroup choose
 * which lines to scan and how many keys to take, and the file readers decode GB18030 bytes before
 * handing the lines on. Lines that are no protocol key are skipped, not reported.
 */
#include "core/DeviceTextReader.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/Project.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <utility>

namespace ir::core {

namespace {

// At most this many keys follow the "Button's counts" line at index countLine.
std::size_t KeyRoom(const DeviceTextLines& lines, std::int32_t countLine) {
    // With 10 lines and the count line at index 2, room is 8, one more than the 7 lines after it;
    // with no count line it is 11.
    return lines.size() + 1 - LineAfter(countLine);
}

} // namespace

bool ParseProtocolKeyLine(std::string_view line, const engine::ProtocolList& library, CodeKey& key) {
    const engine::StringList parts = engine::SplitTrim(line, '=');
    // Splitting on every "=" must give exactly two parts, so a line with a second "=" is refused,
    // unlike with LineName and LineValue.
    if (parts.size() != 2) return false;
    const engine::StringList nameParts = engine::SplitTrim(parts[0], ',');
    std::int32_t number = 0;
    // Unlike in the loader, a key number is required, so a line named only "Power" is refused.
    if (nameParts.empty() || !ParseKeyNumber(nameParts[0], number)) return false;
    const engine::StringList values = engine::SplitTrim(parts[1], ' ');
    // The protocol digits and at least one more piece are needed, even for a protocol without
    // parameters.
    if (values.size() < 2) return false;
    const std::int32_t libIndex = engine::FindProtocolIn(library, "PID" + values[0]);
    if (libIndex < 0) return false;
    const std::int32_t paramCount =
        engine::CountTrueParams(*library[static_cast<std::size_t>(libIndex)].format);
    if (paramCount > static_cast<std::int32_t>(kKeyParamCount) ||
        values.size() < static_cast<std::size_t>(paramCount) + 1)
        return false;
    // Parameters go into a local array first so that Key stays untouched when a piece fails; Key
    // is then reset so no field of its old value survives.
    std::array<std::int64_t, kKeyParamCount> params{};
    for (std::int32_t i = 0; i < paramCount; ++i)
        if (!ParseHex64(values[static_cast<std::size_t>(i) + 1], params[static_cast<std::size_t>(i)]))
            return false;

    key = CodeKey{};
    key.Name = nameParts.size() > 1 ? KeyNameOf(nameParts[1]) : std::string();
    key.LibIndex = libIndex;
    key.KeyIndex = number;
    key.Params = params;
    return true;
}

DeviceTextResult ParseDeviceTextLines(const DeviceTextLines& lines, CodeKeys& resultKeys,
                                      const engine::ProtocolList& library) {
    // The line limit is tested before anything is read, so resultKeys keeps its old value. On
    // every other path it is replaced, and it is empty with NoKeys.
    if (lines.size() > kMaxDeviceTextLines) return DeviceTextResult::TooManyLines;
    const std::int32_t countLine = IndexOfLineName(lines, kButtonCountName);
    const std::size_t room = KeyRoom(lines, countLine);
    CodeKeys keys;
    for (std::size_t i = LineAfter(countLine); i < lines.size() && keys.size() < room; ++i) {
        CodeKey key;
        if (ParseProtocolKeyLine(lines[i], library, key)) keys.push_back(std::move(key));
    }
    resultKeys = std::move(keys);
    return resultKeys.empty() ? DeviceTextResult::NoKeys : DeviceTextResult::Ok;
}

DeviceTextResult ParseDeviceText(std::span<const std::uint8_t> stream, CodeKeys& keys,
                                 const engine::ProtocolList& library) {
    return ParseDeviceTextLines(DecodeDeviceTextLines(stream), keys, library);
}

DeviceTextResult ParseDeviceTextGroup(std::span<const std::uint8_t> stream, std::int64_t group,
                                      CodeKeys& resultKeys, const engine::ProtocolList& library) {
    const DeviceTextLines lines = DecodeDeviceTextLines(stream);
    // The room comes from the count line while the scan starts at the group line, so the room can
    // stop the scan before end.
    const std::size_t room = KeyRoom(lines, IndexOfLineName(lines, kButtonCountName));
    const std::string groupName = std::string(kGroupNamePrefix) + std::to_string(group);
    const std::size_t first = LineAfter(IndexOfLineName(lines, groupName));
    std::size_t end = lines.size();
    if (group == 0) {
        const std::int32_t next = IndexOfLineName(lines, std::string(kGroupNamePrefix) + "1");
        if (next >= 0) end = static_cast<std::size_t>(next);
    }
    CodeKeys keys;
    for (std::size_t i = first; i < end && keys.size() < room; ++i) {
        const std::string_view line = lines[i];
        // A "Pic" line ends the group only when it has its "=".
        if (line.find('=') != std::string_view::npos &&
            base::equalsIgnoreAsciiCase(LineName(line), kGroupEndName))
            break;
        CodeKey key;
        if (ParseProtocolKeyLine(line, library, key)) keys.push_back(std::move(key));
    }
    resultKeys = std::move(keys);
    return resultKeys.empty() ? DeviceTextResult::NoKeys : DeviceTextResult::Ok;
}

std::string ReadDeviceFileFormat(const std::filesystem::path& fileName) {
    const auto bytes = base::readFileBytes(fileName, kMaxDeviceFileBytes);
    if (!bytes) return {};
    return engine::TrimAscii(LineValueOf(DecodeDeviceTextLines(*bytes), kFileFormatName));
}

DeviceTextResult ReadDeviceFile(const std::filesystem::path& fileName, std::string& brand, std::string& model,
                                bool& universal, CodeKeys& keys, std::string& device,
                                const engine::ProtocolList& library) {
    const auto bytes = base::readFileBytes(fileName, kMaxDeviceFileBytes);
    if (!bytes) return DeviceTextResult::Missing;
    const DeviceTextLines lines = DecodeDeviceTextLines(*bytes);
    // Header values are taken untrimmed and uncut. They are written even when the key parse then
    // returns TooManyLines or NoKeys; only Missing leaves them untouched.
    brand = LineValueOf(lines, kBrandName);
    model = LineValueOf(lines, kModelName);
    device = LineValueOf(lines, kDeviceName);
    universal = LineValueOf(lines, kKeymapName) == kUniversalKeymap;
    return ParseDeviceTextLines(lines, keys, library);
}

} // namespace ir::core
