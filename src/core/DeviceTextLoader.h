#pragma once
// Loading device texts into the slots of a project: protocol keys, raw waves (recognised as
// protocol codes where the library knows them), the Pronto variant, and whole project texts.
// Every load reads the whole text first and changes the project only when it succeeds.

#include "core/CodeKey.h"
#include "core/CoreState.h"
#include "core/DeviceTextFormat.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::engine {
class FormatDecoder;
}

namespace ir::core {

// Code number of a slot loaded from a text.
inline constexpr std::string_view kFileCodeNumber = "File";

enum class RawValueResult {
    Taken,     // Key holds the code or the wave
    NotAKey,   // not two pieces, or fewer than three durations
    BadNumber, // the carrier or a duration is no integer (or too large); the load ends
};

class DeviceTextLoader {
  public:
    // Recognition uses (and leaves its tolerances in) the decoder and reports its errors in the
    // state's language; placement uses the names.
    DeviceTextLoader(engine::ProtocolList& library, engine::FormatDecoder& decoder, const KeyNameStore& names,
                     const CoreState& core, const MessageReporter& reporter);

    // "carrier d1,d2,d3,..." (durations in us): at least three durations, read in 0.1 us and
    // recognised (best result). Recognised: Key takes the protocol and its non-toggle parameters
    // (at most 8) and no wave; otherwise Key becomes a raw wave (library index -1). Key's name and
    // number are left as they were.
    RawValueResult ParseRawKeyValue(std::string_view value, CodeKey& key) const;

    // The key lines after "Button's counts" (at most 255 keys) into the slot: protocol codes and
    // raw waves; placed by name when keymap is "universal", else by key number. The slot then
    // holds code number "File", the header's brand, model and device type, no code set and state
    // 3, and the project counts as changed. NoKeys, TooManyParams and BadNumber leave the project
    // untouched. Keys that land on keys a learning slot does not take (KeyPlacement) are left out;
    // their names are added to notPlaced, each once.
    DeviceTextResult LoadDeviceTextIntoSlot(Project& info, const DeviceTextLines& lines, std::int64_t slot,
                                            std::vector<std::string>* notPlaced = nullptr) const;
    // The same for a file of the Pronto variant: every value is a Pronto hex code, taken when it
    // imports as a protocol of at most 8 parameters. Ok, NoKeys or Missing.
    DeviceTextResult LoadDeviceFileIntoSlot(Project& info, const std::filesystem::path& fileName,
                                            std::int64_t slot,
                                            std::vector<std::string>* notPlaced = nullptr) const;
    // A project text (GB18030): all slots cleared, then text n into slot n while n < SlotCount; a
    // text without keys leaves its slot empty. When any text fails with TooManyParams or BadNumber
    // that result is returned and no slot changes.
    DeviceTextResult LoadProjectText(Project& info, std::span<const std::uint8_t> stream,
                                     std::vector<std::string>* notPlaced = nullptr) const;

  private:
    // The slot's header from the text's header lines, then the keys placed.
    void StoreSlotKeys(Project& info, const DeviceTextLines& lines, CodeKeys& keys, std::int64_t slot,
                       std::vector<std::string>* notPlaced) const;

    engine::ProtocolList& library_;
    engine::FormatDecoder& decoder_;
    const KeyNameStore& names_;
    const CoreState& core_;
    const MessageReporter& reporter_;
};

} // namespace ir::core
