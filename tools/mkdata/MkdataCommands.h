#pragma once
// The commands of the data builder, apart from main() so tests can run them.
//
//   mkdata protocols <src-dir> <out-data-dir>   every *.txt of src-dir (by name) -> sys02.lib,
//                                               and an empty MyProtocol.lib
//   mkdata dump <library-file>                   the library as protocol source text on stdout

#include <filesystem>
#include <iosfwd>

namespace ir::mkdata {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitInput = 2,  // a source or library is faulty; the message names file and line
    kExitOutput = 3, // writing failed, or the written files did not read back as built
};

int RunProtocolsCommand(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                        std::ostream& out, std::ostream& err);
int RunDumpCommand(const std::filesystem::path& libraryFile, std::ostream& out, std::ostream& err);

} // namespace ir::mkdata
