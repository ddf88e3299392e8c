#pragma once
// The synthetic factory code database the benchmarks load: by default 2000 code sets of 40 keys
// (five protocols, random parameter values from a fixed seed, so every run writes the same files)
// in groups of 100, and 12000 models over 600 brands and 16 device types that use them; other
// sizes keep those proportions. Written by the project's own writers, so the benchmarks load what
// the program would.

#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ir::bench {

class FactoryDbGenerator {
  public:
    static constexpr int kCodeSets = 2000;
    static constexpr int kKeysPerSet = 40;
    static constexpr int kCodeSetsPerGroup = 100;
    static constexpr int kDeviceTypes = 16;
    static constexpr int kBrands = 600;
    static constexpr int kModels = 12000;

    explicit FactoryDbGenerator(int codeSets = kCodeSets, int keysPerSet = kKeysPerSet);

    // keysData.rif and remote.db; false when either could not be written.
    bool Write(const std::filesystem::path& keysDataFile, const std::filesystem::path& remoteDbFile) const;
    // The code number of the last code set in the file: the longest walk a search makes.
    std::int32_t LastCodeNumber() const;

  private:
    std::vector<core::FactoryCodeSets> groups_;
    core::FactoryIndex db_;
};

} // namespace ir::bench
