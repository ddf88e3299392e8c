#pragma once
// Reading device texts (layout in DeviceTextFormat.h) into key lists: protocol keys only. Loading
// a text into a slot, raw waves and Pronto codes included, is DeviceTextLoader's job.

#include "core/CodeKey.h"
#include "core/DeviceTextFormat.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ir::core {

// One protocol key line, "number,name=digits p1 p2 ...": the number (a leading "s" dropped) must
// be decimal, "PID" + digits a protocol of Library with at most 8 user parameters, and that many
// hexadecimal pieces must follow (more are ignored). False, Key untouched, for any other line.
bool ParseProtocolKeyLine(std::string_view line, const engine::ProtocolList& library, CodeKey& key);

// Keys = the protocol keys of the lines after the "Button's counts" line (every line when there
// is none). NoKeys when none was read; TooManyLines, Keys untouched, for a text of more than 1000
// lines.
DeviceTextResult ParseDeviceTextLines(const DeviceTextLines& lines, CodeKeys& keys,
                                      const engine::ProtocolList& library);
// The same on the GB18030 bytes of a text.
DeviceTextResult ParseDeviceText(std::span<const std::uint8_t> stream, CodeKeys& keys,
                                 const engine::ProtocolList& library);

// Keys = default key set Group of a model's key sets text: the lines after the line named
// "GD" + Group (from the first line when there is none) up to a line named "Pic"; group 0 ends
// before the line named "GD1", the others at the end of the text. NoKeys when none was read.
DeviceTextResult ParseDeviceTextGroup(std::span<const std::uint8_t> stream, std::int64_t group,
                                      CodeKeys& keys, const engine::ProtocolList& library);

// The trimmed value of the file's "FileFormat" line; empty when there is none or no file.
std::string ReadDeviceFileFormat(const std::filesystem::path& fileName);

// Missing when the file cannot be read. Otherwise Brand, Model, Device = the values of the
// header lines, Universal = (keymap is "universal"), and ParseDeviceText's result and keys.
DeviceTextResult ReadDeviceFile(const std::filesystem::path& fileName, std::string& brand, std::string& model,
                                bool& universal, CodeKeys& keys, std::string& device,
                                const engine::ProtocolList& library);

} // namespace ir::core
