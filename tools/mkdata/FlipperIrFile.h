#pragma once
// Flipper Zero ".ir" signal files, the form of the public code collection the factory code
// database is converted from. Text, one "key: value" a line:
//   Filetype: IR signals file     header, then Version: 1
//   # ...                         comment or separator
//   name: Power                   starts a signal; its fields follow until the next name
//   type: parsed                  protocol: NEC, address: 07 00 00 00, command: 1A 00 00 00
//                                 (four hex bytes each, least significant first: 7 and 0x1A)
//   type: raw                     frequency, duty_cycle, data: timings only, no protocol code
// Only parsed signals carry what a code set stores; the others are kept with the reason so the
// builder can count them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct FlipperSignal {
    std::string name;
    std::int32_t line = 0; // of its "name:" line
    std::string protocol;  // the collection's protocol name; empty unless a parsed signal
    std::uint32_t address = 0;
    std::uint32_t command = 0;
    std::string fault; // empty for a readable parsed signal, else why it has no protocol code
};

struct FlipperIrFile {
    bool header = false; // "Filetype: IR signals file" and "Version: 1" open the file
    std::vector<FlipperSignal> signals;
};

// Never throws: a file without the header gives header false and no signals. A UTF-8 byte-order
// mark before the header is skipped.
FlipperIrFile ReadFlipperIrFile(std::string_view text);

} // namespace ir::mkdata
