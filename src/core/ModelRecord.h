#pragma once
// One remote-control model as the program holds it: the fields of the newest record layout of
// data/model.RMF followed by its data bytes (picture, then model tables or default key sets).
// Older layouts are converted into this form when read (see ModelFile.h).

#include "engine/IrTypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kModelKeyEntries = 124;
inline constexpr std::size_t kModelPages = 8;
inline constexpr std::size_t kModelKeyNameCapacity = 15;  // ShortString[15]
inline constexpr std::size_t kModelNameCapacity = 19;     // ShortString[19]
inline constexpr std::size_t kModelPageNameCapacity = 15; // ShortString[15]

inline constexpr std::uint8_t kEmptyKeyId = 0xFF;
inline constexpr std::int8_t kKeyKindOrdinary = -1;
inline constexpr std::int8_t kKeyKindMacro = -2;
inline constexpr std::int8_t kKeyKindSpecial = -3;

// Device families a model can be programmed through.
inline constexpr std::uint8_t kDeviceTypeHid = 0;
inline constexpr std::uint8_t kDeviceTypeSerial = 1;
inline constexpr std::uint8_t kDeviceTypeBoth = 2;

struct ModelKeyEntry {
    std::string Name;                    // UTF-8, at most 15 bytes once encoded
    std::uint8_t KeyId = 0;              // kEmptyKeyId = empty entry
    std::uint16_t DefaultKeyIdPlus1 = 0; // 0 = no default KeyID
    std::uint8_t Hidden = 0;             // the key is shown when 0
    std::int8_t Kind = 0;                // kKeyKind*
    std::uint8_t Flag = 0;               // not used by the program
    std::uint8_t Learnable = 0;
    std::array<std::uint8_t, 2> Unused{};

    // -1 when the entry has no default KeyID.
    std::int32_t DefaultKeyId() const { return static_cast<std::int32_t>(DefaultKeyIdPlus1) - 1; }
    bool operator==(const ModelKeyEntry&) const = default;
};

struct ModelRecord {
    std::array<ModelKeyEntry, kModelKeyEntries> Keys{};
    std::uint8_t ModelType = 0; // 4 and 5 carry model tables in Data
    std::string ModelName;
    std::array<std::uint8_t, 6> Unused1{};
    std::uint8_t KeyEntryCount = 0;
    std::uint16_t ModelId = 0;
    std::array<std::uint8_t, 2> Unused2{};
    std::uint8_t PageCount = 0;
    std::array<std::string, kModelPages> PageNames{};
    std::int32_t PictureLength = 0; // JPEG bytes at the start of Data
    std::uint8_t DeviceType = kDeviceTypeHid;
    std::uint8_t SplitModel = 0;
    // Non-zero: the first SplitCount keys are not learnable and the rest are.
    std::uint8_t SplitCount = 0;
    // Model types 4 and 5: entries of model table 1 (32-bit) and 2 (16-bit); other types:
    // TableCount1 = bytes of the default key sets text.
    std::int32_t TableCount1 = 0;
    std::int32_t TableCount2 = 0;
    engine::ByteArray Data; // its size is the stored data length

    bool operator==(const ModelRecord&) const = default;
};
using ModelRecords = std::vector<ModelRecord>;

bool HasModelTables(const ModelRecord& rec);
// The picture and the tables or key sets text that the counts describe lie inside Data.
bool ModelDataFits(const ModelRecord& rec);
// The parts of Data. Each is empty when the record's counts do not fit its data (the file reader
// refuses such records; these guard records built in memory).
std::span<const std::uint8_t> ModelPicture(const ModelRecord& rec);
engine::UInt32List ModelTable1(const ModelRecord& rec);
engine::UInt16List ModelTable2(const ModelRecord& rec);
// The default key sets as stored (GB18030 device text).
std::string ModelKeySetsText(const ModelRecord& rec);

} // namespace ir::core
