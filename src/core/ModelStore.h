#pragma once
// Model lookups. data/model.RMF is read anew on every lookup and nothing of it is kept; the
// lookups are const and may run on the programming thread too.

#include "core/CoreState.h"
#include "core/ModelFile.h"
#include "core/ModelRecord.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ir::core {

// The rules on a list already read, for callers that hold one (the model selector).
// Family is the device family of the run (UsbMode): 0 = HID programmers, non-zero = serial.
bool ModelInFamily(const ModelRecord& rec, std::uint8_t family);
std::int32_t FindModelIn(const ModelRecords& list, std::int64_t modelId, bool fallback, std::uint8_t family);
std::int32_t CountModelsIn(const ModelRecords& list, std::int64_t modelId, bool filter,
                           std::uint8_t deviceType);
std::string GetModelNameIn(const ModelRecords& list, std::int64_t modelId, bool filter,
                           std::uint8_t deviceType);

class ModelStore {
  public:
    ModelStore() = default;
    explicit ModelStore(const CoreState& core) : core_(&core) {}

    // The program folder holding data/model.RMF; empty (the default) = the AppPath of the state given at
    // construction, if any.
    void setAppFolder(std::filesystem::path folder) { appFolder_ = std::move(folder); }
    std::filesystem::path appFolder() const;
    std::filesystem::path modelFilePath() const;

    // The file read into List, with the reason when it cannot be used (List is then empty).
    ModelFileResult ReadModels(ModelRecords& list) const;

    // True when the file exists, its count is at most 10000 and every record fits; List then holds
    // every record in file order. False leaves List empty.
    bool LoadModelFile(ModelRecords& list) const;
    // Index of the first record with ModelId in the family (Family is UsbMode); with Fallback the
    // family's first record when none has the id; -1 when none (Rec unchanged).
    std::int32_t FindModel(ModelRecord& rec, std::int64_t modelId, bool fallback, std::uint8_t family) const;
    // The first record with that id, of any device type.
    bool FindModelById(ModelRecord& rec, std::int64_t modelId) const;
    // Records with that id; with Filter only those of DeviceType (and of type 2 when DeviceType is 0).
    std::int32_t CountModels(std::int64_t modelId, bool filter, std::uint8_t deviceType) const;
    // ModelName of the first record CountModels would count; empty when none.
    std::string GetModelName(std::int64_t modelId, bool filter, std::uint8_t deviceType) const;
    // The records of the family (UsbMode), in file order; empty when the file cannot be read.
    ModelRecords ModelsOfFamily(std::uint8_t family) const;

    void reset();

  private:
    std::filesystem::path appFolder_;
    const CoreState* core_ = nullptr;
};

} // namespace ir::core
