#pragma once
// The commands of the data builder, apart from main() so tests can run them.
//
//   mkdata protocols [--no-selfcheck] <src-dir> <out-data-dir>
//                                               every *.txt of src-dir (by name) -> sys02.lib,
//                                               and an empty MyProtocol.lib; then every format
//                                               must decode what it encodes (SelfCheck.h) unless
//                                               --no-selfcheck
//   mkdata dump <library-file>                   the library as protocol source text on stdout

#include <filesystem>
#include <iosfwd>

namespace ir::mkdata {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitInput = 2,     // a source or library is faulty; the message names file and line
    kExitOutput = 3,    // writing failed, or the written files did not read back as built
    kExitRoundTrip = 4, // a format does not decode what it encodes; the files stay for inspection
};

// roundTripCheck: run the round-trip check of SelfCheck.h on the written library; its overlap
// table goes to out, its failures to err.
int RunProtocolsCommand(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                        std::ostream& out, std::ostream& err, bool roundTripCheck = true);
int RunDumpCommand(const std::filesystem::path& libraryFile, std::ostream& out, std::ostream& err);

} // namespace ir::mkdata
