#pragma once
// mkdata factory <data-src> <out-data-dir>
//   The factory code database: the public code collection named in factory/factory.txt, mapped
//   through factory/protocols.txt, factory/keynames.txt and keynames/ onto the protocol library
//   <out-data-dir>/sys02.lib (build it first: mkdata protocols), written as
//   <out-data-dir>/keysData.rif and <out-data-dir>/remote.db. Then the files are read back through
//   the program's loaders and every key must be recognised back as itself (FactoryDbCheck.h); a
//   failed check fails the command (the files stay for inspection). The report (sets and keys
//   mapped and left out, by reason) goes to out: factory/PROVENANCE.md quotes its counts.

#include "FactoryConverter.h"

#include <filesystem>
#include <iosfwd>

namespace ir::mkdata {

int RunFactoryCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& outDataDir,
                      std::ostream& out, std::ostream& err);

void PrintFactoryReport(const FactoryBuild& build, std::ostream& out);

} // namespace ir::mkdata
