#pragma once
// Writing device texts (layout in DeviceTextFormat.h) and project texts.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

// The UTF-8 device text of a key list. A key whose library index names an entry of Library is
// written as that protocol's code, a key with durations as a raw wave, any other key not at all;
// keys whose name parts ("number,name") are equal without regard to case share the first one's
// line, holding the later key's value. Line ends and the end marker inside names and header
// values become blanks, and "=" inside key names too, so every written key reads back.
std::string BuildDeviceText(const CodeKeys& keys, std::string_view device, std::string_view brand,
                            std::string_view model, const engine::ProtocolList& library);
// Appends the text's GB18030 bytes.
void WriteDeviceText(std::vector<std::uint8_t>& stream, const CodeKeys& keys, std::string_view device,
                     std::string_view brand, std::string_view model, const engine::ProtocolList& library);
// Writes the text as a file, replacing it atomically; false when it cannot be written.
bool SaveDeviceFile(const CodeKeys& keys, const std::filesystem::path& fileName, std::string_view device,
                    std::string_view brand, std::string_view model, const engine::ProtocolList& library);

// GB18030 bytes of the project text: for slots 0 .. SlotCount - 1 the device text of all the slot's
// keys (ExportSlotKeys) with its device type, brand and model, each followed by Separator (the
// history stores none, project files CR LF CR LF).
std::vector<std::uint8_t> BuildProjectText(const Project& info, std::string_view separator,
                                           const engine::ProtocolList& library);

} // namespace ir::core
