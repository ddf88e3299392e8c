/*
 * Builds the text form of a device's key list and turns it into GB18030 bytes for a buffer, a file
 * or a whole project. BuildDeviceText writes the header lines and then a button count. It then
 * writes one "number,name=value" line for each key that has a value, and ends with the end marker.
 * KeyValue chooses a key's value from the protocol library or from its raw wave, and LineSafe
 * keeps user text from breaking the line layout. WriteDeviceText and SaveDeviceFile convert the
 * same text, and BuildProjectText repeats WriteDeviceText once per slot.
 */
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
    // The replacement keeps the length, so later offsets stay valid, and the search resumes at the
    // spot just blanked.
    for (std::size_t at = out.find(kDeviceTextEndMarker); at != std::string::npos;
         at = out.find(kDeviceTextEndMarker, at))
        out.replace(at, kDeviceTextEndMarker.size(), std::string(kDeviceTextEndMarker.size(), ' '));
    return out;
}

// Upper-case hex of the low 32 bits: 255 gives "FF" and -1 gives "FFFFFFFF"; twelve chars hold
// eight digits and the terminator.
std::string Hex32(std::int64_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return text;
}

// The value part of a key's line; empty for a key that is not written.
std::string KeyValue(const CodeKey& key, const engine::ProtocolList& library) {
    // A library index in range wins over any wave the key also holds.
    if (key.LibIndex >= 0 && static_cast<std::size_t>(key.LibIndex) < library.size()) {
        const engine::ProtocolFormat& format = *library[static_cast<std::size_t>(key.LibIndex)].format;
        const std::string& id = format.root().protocol().protocolId;
        // Takes up to four characters from position 3 of the protocol id, so an id of three
        // characters or fewer adds nothing.
        std::string value = id.size() > 3 ? id.substr(3, 4) : std::string();
        // Writes the format's true-parameter count, capped at kKeyParamCount; with a count of 2
        // and params 16 and 26 the value gains " 10 1A". With a short id and a count of 0 the
        // value stays empty and the key is skipped.
        const auto count =
            std::min<std::size_t>(static_cast<std::size_t>(engine::CountTrueParams(format)), kKeyParamCount);
        for (std::size_t i = 0; i < count; ++i)
            value += " " + Hex32(key.Params[i]);
        return value;
    }
    // A key with neither a library protocol nor durations gives an empty value, and the caller
    // drops it.
    if (key.Wave.durations01us.empty()) return {};
    // Carrier, a blank, then each duration divided by 10 with truncation, each followed by a
    // comma. Carrier 38000 with durations 90000 and 45005 gives "38000 9000,4500,".
    std::string value = std::to_string(key.Wave.carrierHz) + " ";
    for (const std::int32_t d : key.Wave.durations01us)
        value += std::to_string(d / 10) + ",";
    return value;
}

// Does no escaping, so callers pass name and value through LineSafe when they may hold user text.
void AddLine(std::string& text, std::string_view name, std::string_view value) {
    text.append(name);
    text += '=';
    text.append(value);
    text.append(kDeviceTextEol);
}

} // namespace

std::string BuildDeviceText(const CodeKeys& keys, std::string_view device, std::string_view brand,
                            std::string_view model, const engine::ProtocolList& library) {
    std::string text;
    AddLine(text, kFileFormatName, kDeviceTextFormat);
    AddLine(text, kDescriptionName, ":  ");
    AddLine(text, kKeymapName, kUniversalKeymap);
    // Empty header values are left out entirely, and no empty line is written for them.
    if (!device.empty()) AddLine(text, kDeviceName, LineSafe(device, false));
    if (!brand.empty()) AddLine(text, kBrandName, LineSafe(brand, false));
    if (!model.empty()) AddLine(text, kModelName, LineSafe(model, false));
    text.append(kDeviceTextEol);
    // Counts every key passed in, including those that get no line below.
    AddLine(text, kButtonCountName, std::to_string(keys.size()));

    // Keeps first-seen order while later duplicates replace the value; the search is linear over
    // the lines so far.
    std::vector<std::pair<std::string, std::string>> keyLines;
    for (const CodeKey& key : keys) {
        std::string value = KeyValue(key, library);
        if (value.empty()) continue;
        // Blanking "=" in the name makes the first "=" on the line the split between name and
        // value.
        std::string name = std::to_string(key.KeyIndex) + "," + LineSafe(key.Name, true);
        const auto same = std::find_if(keyLines.begin(), keyLines.end(), [&](const auto& line) {
            return base::equalsIgnoreAsciiCase(line.first, name);
        });
        // A case-insensitive duplicate keeps the earlier line's position and spelling but takes
        // this key's value.
        if (same != keyLines.end())
            same->second = std::move(value);
        else
            keyLines.emplace_back(std::move(name), std::move(value));
    }
    for (const auto& [name, value] : keyLines)
        AddLine(text, name, value);

    // A blank line, the end marker, then two line ends close the text.
    text.append(kDeviceTextEol);
    text.append(kDeviceTextEndMarker);
    text.append(kDeviceTextEol);
    text.append(kDeviceTextEol);
    return text;
}

void WriteDeviceText(std::vector<std::uint8_t>& stream, const CodeKeys& keys, std::string_view device,
                     std::string_view brand, std::string_view model, const engine::ProtocolList& library) {
    // Appends to the stream without clearing it, so several device texts can share one buffer.
    const std::string bytes = base::utf8ToGb(BuildDeviceText(keys, device, brand, model, library));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
}

bool SaveDeviceFile(const CodeKeys& keys, const std::filesystem::path& fileName, std::string_view device,
                    std::string_view brand, std::string_view model, const engine::ProtocolList& library) {
    return base::writeFileAtomic(fileName,
                                 base::utf8ToGb(BuildDeviceText(keys, device, brand, model, library)));
}

std::vector<std::uint8_t> BuildProjectText(const Project& info, std::string_view separator,
                                           const engine::ProtocolList& library) {
    std::vector<std::uint8_t> stream;
    // Capped at kSlotCount whatever SlotCount holds.
    const std::size_t slots = std::min<std::size_t>(info.SlotCount, kSlotCount);
    for (std::size_t s = 0; s < slots; ++s) {
        CodeKeys keys;
        ExportSlotKeys(info, static_cast<std::int64_t>(s), keys, false);
        WriteDeviceText(stream, keys, info.Device[s], info.Brand[s], info.Model[s], library);
        // The separator follows every slot, including the last one.
        stream.insert(stream.end(), separator.begin(), separator.end());
    }
    return stream;
}

} // namespace ir::core
