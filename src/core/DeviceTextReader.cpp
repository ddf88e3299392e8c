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
    return lines.size() + 1 - LineAfter(countLine);
}

} // namespace

bool ParseProtocolKeyLine(std::string_view Line, const engine::ProtocolList& Library, CodeKey& Key) {
    const engine::StringList parts = engine::SplitTrim(Line, '=');
    if (parts.size() != 2) return false;
    const engine::StringList nameParts = engine::SplitTrim(parts[0], ',');
    std::int32_t number = 0;
    if (nameParts.empty() || !ParseKeyNumber(nameParts[0], number)) return false;
    const engine::StringList values = engine::SplitTrim(parts[1], ' ');
    if (values.size() < 2) return false;
    const std::int32_t libIndex = engine::FindProtocolIn(Library, "PID" + values[0]);
    if (libIndex < 0) return false;
    const std::int32_t paramCount =
        engine::CountTrueParams(*Library[static_cast<std::size_t>(libIndex)].format);
    if (paramCount > static_cast<std::int32_t>(kKeyParamCount) ||
        values.size() < static_cast<std::size_t>(paramCount) + 1)
        return false;
    std::array<std::int64_t, kKeyParamCount> params{};
    for (std::int32_t i = 0; i < paramCount; ++i)
        if (!ParseHex64(values[static_cast<std::size_t>(i) + 1], params[static_cast<std::size_t>(i)]))
            return false;

    Key = CodeKey{};
    Key.Name = nameParts.size() > 1 ? KeyNameOf(nameParts[1]) : std::string();
    Key.LibIndex = libIndex;
    Key.KeyIndex = number;
    Key.Params = params;
    return true;
}

DeviceTextResult ParseDeviceTextLines(const DeviceTextLines& Lines, CodeKeys& Keys,
                                      const engine::ProtocolList& Library) {
    if (Lines.size() > kMaxDeviceTextLines) return DeviceTextResult::TooManyLines;
    const std::int32_t countLine = IndexOfLineName(Lines, kButtonCountName);
    const std::size_t room = KeyRoom(Lines, countLine);
    CodeKeys keys;
    for (std::size_t i = LineAfter(countLine); i < Lines.size() && keys.size() < room; ++i) {
        CodeKey key;
        if (ParseProtocolKeyLine(Lines[i], Library, key)) keys.push_back(std::move(key));
    }
    Keys = std::move(keys);
    return Keys.empty() ? DeviceTextResult::NoKeys : DeviceTextResult::Ok;
}

DeviceTextResult ParseDeviceText(std::span<const std::uint8_t> Stream, CodeKeys& Keys,
                                 const engine::ProtocolList& Library) {
    return ParseDeviceTextLines(DecodeDeviceTextLines(Stream), Keys, Library);
}

DeviceTextResult ParseDeviceTextGroup(std::span<const std::uint8_t> Stream, std::int64_t Group,
                                      CodeKeys& Keys, const engine::ProtocolList& Library) {
    const DeviceTextLines lines = DecodeDeviceTextLines(Stream);
    const std::size_t room = KeyRoom(lines, IndexOfLineName(lines, kButtonCountName));
    const std::string groupName = std::string(kGroupNamePrefix) + std::to_string(Group);
    const std::size_t first = LineAfter(IndexOfLineName(lines, groupName));
    std::size_t end = lines.size();
    if (Group == 0) {
        const std::int32_t next = IndexOfLineName(lines, std::string(kGroupNamePrefix) + "1");
        if (next >= 0) end = static_cast<std::size_t>(next);
    }
    CodeKeys keys;
    for (std::size_t i = first; i < end && keys.size() < room; ++i) {
        const std::string_view line = lines[i];
        if (line.find('=') != std::string_view::npos &&
            base::equalsIgnoreAsciiCase(LineName(line), kGroupEndName))
            break;
        CodeKey key;
        if (ParseProtocolKeyLine(line, Library, key)) keys.push_back(std::move(key));
    }
    Keys = std::move(keys);
    return Keys.empty() ? DeviceTextResult::NoKeys : DeviceTextResult::Ok;
}

std::string ReadDeviceFileFormat(const std::filesystem::path& FileName) {
    const auto bytes = base::readFileBytes(FileName, kMaxDeviceFileBytes);
    if (!bytes) return {};
    return engine::TrimAscii(LineValueOf(DecodeDeviceTextLines(*bytes), kFileFormatName));
}

DeviceTextResult ReadDeviceFile(const std::filesystem::path& FileName, std::string& Brand, std::string& Model,
                                bool& Universal, CodeKeys& Keys, std::string& Device,
                                const engine::ProtocolList& Library) {
    const auto bytes = base::readFileBytes(FileName, kMaxDeviceFileBytes);
    if (!bytes) return DeviceTextResult::Missing;
    const DeviceTextLines lines = DecodeDeviceTextLines(*bytes);
    Brand = LineValueOf(lines, kBrandName);
    Model = LineValueOf(lines, kModelName);
    Device = LineValueOf(lines, kDeviceName);
    Universal = LineValueOf(lines, kKeymapName) == kUniversalKeymap;
    return ParseDeviceTextLines(lines, Keys, Library);
}

} // namespace ir::core
