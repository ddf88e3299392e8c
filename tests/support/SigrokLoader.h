#pragma once
// Logic-analyser recordings of IR receivers (sigrok-dumps/ir/**/*.sr). An .sr file is a ZIP archive:
//   metadata               INI text; under [device 1]: samplerate=1 MHz, unitsize=1,
//                          capturefile=logic-1, probeN=<name> (probe N is bit N-1 of a sample)
//   logic-1-1, logic-1-2   the samples in order, unitsize bytes each, little-endian
//                          (a single "logic-1" in files that were not split)
// The receiver's demodulated output is the probe named "IR" or "... IRRX"; the files' other probes
// hold the light with its carrier and are not read. A receiver idles high and pulls low for a mark,
// but which level is idle is taken from each file's data (the level of its longest run), so an
// inverted probe reads the same. Runs of samples become durations in 0.1 us.
// A silence of at least gapUs ends a transmission. A recording that stops inside a transmission
// keeps that transmission's frames up to its last silence of 10 ms or more and drops the cut-off
// rest (or all of it, with no such silence). A recording that starts inside a mark (a triggered
// capture starts on the edge) keeps that first mark as it is.
//
// What the collection says: the protocol from the folder (nec -> "NEC", rc-5 -> "RC5",
// rc-6 -> "RC6", sirc -> "SIRC", other/ -> none), RC-6 "Mode 0" from the philips README as
// stated["mode"], and the keys pressed, from file names and READMEs, as Capture::name. No file
// states an address or command, so `stated` is otherwise empty.

#include "support/Capture.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ir::testsupport {

inline constexpr std::int64_t kSigrokGapUs = 30000;

// One archive; fileName is the path inside the collection ("ir/nec/...") and decides the protocol
// and key names. A file that can't be read counts as skipped with a note.
std::vector<Capture> parseSigrokSession(std::span<const std::uint8_t> archive, const std::string& fileName,
                                        LoadReport& report, std::int64_t gapUs = kSigrokGapUs);

// Every .sr file under folder/ir, in path order; names relative to folder.
std::vector<Capture> loadSigrokCaptures(const std::filesystem::path& folder, LoadReport* report = nullptr,
                                        std::int64_t gapUs = kSigrokGapUs);

} // namespace ir::testsupport
