#pragma once
// Flipper Zero ".ir" signal files (flipper-irdb-cc0). The text format, one "key: value" a line:
//   Filetype: IR signals file        header, then Version: 1
//   # ...                            comment / separator
//   name: Power                      starts a signal
//   type: parsed                     protocol: NEC, address: 07 00 00 00, command: 1A 00 00 00
//                                    (4 hex bytes each, little-endian: "07 00 00 00" is 7)
//   type: raw                        frequency: 38000 (Hz), duty_cycle: 0.33,
//                                    data: 9000 4500 560 ... (us, alternating mark/space, all positive)
// Parsed signals carry no timings and come back as ParsedSignal; raw ones become captures.

#include "support/Capture.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::testsupport {

struct FlipperSignals {
    std::vector<Capture> raw;
    std::vector<ParsedSignal> parsed;
};

// One file's text; fileName is what the results and notes call it. A file without the header
// counts as skipped; a signal that can't be read is skipped and counted, the rest are kept.
FlipperSignals parseFlipperText(std::string_view text, const std::string& fileName, LoadReport& report);

// Every .ir file under folder (recursively), in path order; names relative to folder.
FlipperSignals loadFlipperFolder(const std::filesystem::path& folder, LoadReport* report = nullptr);
std::vector<Capture> loadFlipperRaw(const std::filesystem::path& folder, LoadReport* report = nullptr);
std::vector<ParsedSignal> loadFlipperParsed(const std::filesystem::path& folder,
                                            LoadReport* report = nullptr);

} // namespace ir::testsupport
