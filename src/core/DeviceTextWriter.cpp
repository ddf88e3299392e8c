#include "core/DeviceTextWriter.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/DeviceTextFormat.h"
#include "core/SlotExport.h"
#include "engine/FormatQueries.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ir::core {

namespace {

// Text that cannot break the line structure: no line ends, no end marker, and with
// breakNameValue no "=".
std::string LineSafe(std::string_view text, bool breakNameValue) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || (breakNameValue && c == '=')) c = ' ';
    for (std::size_t at = out.find(kDeviceTextEndMarker); at != std::string::npos;
         at = out.find(kDeviceTextEndMarker, at))
        out.replace(at, kDeviceTextEndMarker.size(), std::string(kDeviceTextEndMarker.size(), ' '));
    return out;
}

std::string Hex32(std::int64_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return text;
}

// The value part of a key's line; empty for a key that is not written.
std::string KeyValue(const CodeKey& key, const engine::ProtocolList& library) {
    if (key.LibIndex >= 0 && static_cast<std::size_t>(key.LibIndex) < library.size()) {
        const engine::ProtocolFormat& format = *library[static_cast<std::size_t>(key.LibIndex)].format;
        const std::string& id = format.root().protocol().protocolId;
        std::string value = id.size() > 3 ? id.substr(3, 4) : std::string();
        const auto count =
            std::min<std::size_t>(static_cast<std::size_t>(engine::CountTrueParams(format)), kKeyParamCount);
        for (std::size_t i = 0; i < count; ++i)
            value += " " + Hex32(key.Params[i]);
        return value;
    }
    if (key.Wave.durations01us.empty()) return {};
    std::string value = std::to_string(key.Wave.carrierHz) + " ";
    for (const std::int32_t d : key.Wave.durations01us)
        value += std::to_string(d / 10) + ",";
    return value;
}

void AddLine(std::string& text, std::string_view name, std::string_view value) {
    text.append(name);
    text += '=';
    text.append(value);
    text.append(kDeviceTextEol);
}

} // namespace

std::string BuildDeviceText(const CodeKeys& Keys, std::string_view Device, std::string_view Brand,
                            std::string_view Model, const engine::ProtocolList& Library) {
    std::string text;
    AddLine(text, kFileFormatName, kDeviceTextFormat);
    AddLine(text, kDescriptionName, ":  ");
    AddLine(text, kKeymapName, kUniversalKeymap);
    if (!Device.empty()) AddLine(text, kDeviceName, LineSafe(Device, false));
    if (!Brand.empty()) AddLine(text, kBrandName, LineSafe(Brand, false));
    if (!Model.empty()) AddLine(text, kModelName, LineSafe(Model, false));
    text.append(kDeviceTextEol);
    AddLine(text, kButtonCountName, std::to_string(Keys.size()));

    std::vector<std::pair<std::string, std::string>> keyLines;
    for (const CodeKey& key : Keys) {
        std::string value = KeyValue(key, Library);
        if (value.empty()) continue;
        std::string name = std::to_string(key.KeyIndex) + "," + LineSafe(key.Name, true);
        const auto same = std::find_if(keyLines.begin(), keyLines.end(), [&](const auto& line) {
            return base::equalsIgnoreAsciiCase(line.first, name);
        });
        if (same != keyLines.end())
            same->second = std::move(value);
        else
            keyLines.emplace_back(std::move(name), std::move(value));
    }
    for (const auto& [name, value] : keyLines)
        AddLine(text, name, value);

    text.append(kDeviceTextEol);
    text.append(kDeviceTextEndMarker);
    text.append(kDeviceTextEol);
    text.append(kDeviceTextEol);
    return text;
}

void WriteDeviceText(std::vector<std::uint8_t>& Stream, const CodeKeys& Keys, std::string_view Device,
                     std::string_view Brand, std::string_view Model, const engine::ProtocolList& Library) {
    const std::string bytes = base::utf8ToGb(BuildDeviceText(Keys, Device, Brand, Model, Library));
    Stream.insert(Stream.end(), bytes.begin(), bytes.end());
}

bool SaveDeviceFile(const CodeKeys& Keys, const std::filesystem::path& FileName, std::string_view Device,
                    std::string_view Brand, std::string_view Model, const engine::ProtocolList& Library) {
    return base::writeFileAtomic(FileName,
                                 base::utf8ToGb(BuildDeviceText(Keys, Device, Brand, Model, Library)));
}

std::vector<std::uint8_t> BuildProjectText(const Project& Info, std::string_view Separator,
                                           const engine::ProtocolList& Library) {
    std::vector<std::uint8_t> stream;
    const std::size_t slots = std::min<std::size_t>(Info.SlotCount, kSlotCount);
    for (std::size_t s = 0; s < slots; ++s) {
        CodeKeys keys;
        ExportSlotKeys(Info, static_cast<std::int64_t>(s), keys, false);
        WriteDeviceText(stream, keys, Info.Device[s], Info.Brand[s], Info.Model[s], Library);
        stream.insert(stream.end(), Separator.begin(), Separator.end());
    }
    return stream;
}

} // namespace ir::core
