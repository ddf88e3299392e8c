#pragma once
// Receiver logs of the Arduino-IRremote examples (examples/**/*.log). Read from them:
//   Protocol=NEC Address=0xF1, Command=0x76, Raw-Data=0x89760EF1, 32 bits, LSB first, Gap=..., Duration=...
//       the library's decode; commas are absent in older logs. Kept: the protocol, Address, Command,
//       Extra, Toggle, Raw-Data (as "raw-data", 64-bit values kept bit for bit), "N bits" (as "bits")
//       and a bare "Repeat" (as repeat = 1).
//   rawIRTimings[68]:  or  rawData[68]:
//    -754900                       the gap before the signal (dropped)
//    +8900,-4450
//    + 600,-1650 + 600,- 550 ...   microseconds; [N] counts every value including the gap
//       A dump under a "Raw result in internal ticks (50 us)" line is in ticks of that size.
// A dump takes the last Protocol line printed since the dump before it. The UnitTest logs print the
// decode before each dump; dumps with no decode (sendRaw, buffer overflow, a B&O frame the library
// only decodes after trimming) are skipped, and so is ReceiveDump's second print of one reception.
// ReceiveDemo's log holds decodes only, no timings, so it yields nothing. The one-line C arrays
// ("uint16_t rawData[67] = {...}") are mark-corrected copies of a dump and are not read.

#include "support/Capture.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::testsupport {

std::vector<Capture> parseArduinoLog(std::string_view text, const std::string& fileName, LoadReport& report);

// Every .log file under folder/examples, in path order; names relative to folder.
std::vector<Capture> loadArduinoLogs(const std::filesystem::path& folder, LoadReport* report = nullptr);

} // namespace ir::testsupport
