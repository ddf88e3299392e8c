#pragma once
// The builder's check of the factory database it wrote: keysData.rif and remote.db read back
// through the program's loaders (FactoryDb) must hold what was built, every model must lead to its
// code set (also through the code number's display form) and to named keys, and every stored key
// must encode and be recognised back as the same protocol with the same values.

#include "FactoryConverter.h"
#include "KeyNameSources.h"
#include "engine/ProtocolLibrary.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ir::mkdata {

struct FactoryDbCheck {
    std::vector<std::string> faults;            // the files do not read back as built
    std::vector<std::string> roundTripFailures; // "code 12, KeyID 27: PID0051 (4, 251, 8) ..."
    bool ok() const { return faults.empty() && roundTripFailures.empty(); }
};

FactoryDbCheck CheckWrittenFactoryDb(const std::filesystem::path& dataDir, const FactoryBuild& build,
                                     engine::ProtocolList& library, const KeyNameSources& names);

} // namespace ir::mkdata
