/*
 * Builds a synthetic factory database in memory: the constructor makes code sets of random keys
 * from a fixed seed, grouped by a hundred, then device types, brands and models that point at
 * those code numbers. Write passes both to the core writers.
 */
#include "support/FactoryDbGenerator.h"

#include "base/FileIo.h"

#include <algorithm>
#include <random>
#include <string>

namespace ir::bench {

namespace {

constexpr std::uint32_t kSeed = 2107;
constexpr std::uint32_t kRemoteDbVersion = 2107;
constexpr std::int32_t kFirstCodeNumber = 1000;

} // namespace

FactoryDbGenerator::FactoryDbGenerator(int codeSets, int keysPerSet) {
    using namespace ir::core;
    std::mt19937 random(kSeed);
    // remote.db holds code numbers in 16 bits: a large set numbers its codes one apart.
    const std::int32_t step = kFirstCodeNumber + codeSets * 7 <= 0xFFFF ? 7 : 1;
    // Six models per set: 2000 sets give 12000 models; 57000 give 28*12000 + 1000*6 = 342000.
    const int models = codeSets / kCodeSets * kModels + codeSets % kCodeSets * (kModels / kCodeSets);
    const int brands = std::max(1, models / (kModels / kBrands));
    const char* const protocols[] = {"PID0051", "PID0045", "PID0219", "PID0224", "PID0176"};
    for (int c = 0; c < codeSets; ++c) {
        // Set 0 opens the first group, so groups_.back() below always exists.
        if (c % kCodeSetsPerGroup == 0) groups_.emplace_back();
        FactoryCodeSet code;
        code.CodeNumber = kFirstCodeNumber + c * step;
        for (int k = 0; k < keysPerSet; ++k) {
            FactoryKey item;
            item.ProtocolId = protocols[random() % 5];
            item.KeyIndex = static_cast<std::uint8_t>(k);
            for (std::uint32_t& p : item.Params)
                p = random() % 256;
            code.Items.push_back(item);
        }
        groups_.back().push_back(std::move(code));
    }

    for (int d = 0; d < kDeviceTypes; ++d)
        db_.Devices.push_back({"TYPE" + std::to_string(d)});
    for (int b = 0; b < brands; ++b)
        db_.Brands.push_back({"Brand " + std::to_string(b), b * (kModels / kBrands)});
    for (int m = 0; m < models; ++m)
        db_.Models.push_back({std::min(m / (kModels / kBrands), brands - 1),
                              "rc-" + std::to_string(m) + " .x", static_cast<std::uint16_t>(m % kDeviceTypes),
                              static_cast<std::uint16_t>(kFirstCodeNumber + (m % codeSets) * step)});
}

bool FactoryDbGenerator::Write(const std::filesystem::path& keysDataFile,
                               const std::filesystem::path& remoteDbFile) const {
    // If keysData.rif fails, remote.db is not written.
    return base::writeFileAtomic(keysDataFile, core::WriteKeysDataFile(groups_)) &&
           base::writeFileAtomic(remoteDbFile, core::WriteRemoteDbFile(db_, kRemoteDbVersion));
}

std::int32_t FactoryDbGenerator::LastCodeNumber() const {
    // Equals kFirstCodeNumber + (codeSets - 1) * step.
    return groups_.back().back().CodeNumber;
}

} // namespace ir::bench
