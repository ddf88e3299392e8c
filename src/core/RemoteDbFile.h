#pragma once
// remote.db, the factory device types, brands and models. One zlib stream; inflated, little-endian:
//   0 u32 database version | 4 u32 device-type count D | 8 u32 brand count B | 12 u32 model count M
//   16 u32 inflated size | 20 D x 9 device types: ShortString[8] name
//   then B x 33 brands: ShortString[28] name, i32 index of the brand's first model
//   then M x 57 models: i32 brand index, ShortString[48] name, u16 device-type index,
//   u16 code number of the model's code set
// A brand's models are the consecutive model records from its first model on that carry its index.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kRemoteDbHeaderSize = 20;
inline constexpr std::size_t kRemoteDbSizeOffset = 16;
inline constexpr std::size_t kDeviceRecordSize = 9;
inline constexpr std::size_t kBrandRecordSize = 33;
inline constexpr std::size_t kModelRecordSize = 57;
inline constexpr std::size_t kDeviceNameCapacity = 8;
inline constexpr std::size_t kBrandNameCapacity = 28;
inline constexpr std::size_t kFactoryModelNameCapacity = 48;

struct FactoryDevice {
    std::string Name;
    bool operator==(const FactoryDevice&) const = default;
};
struct FactoryBrand {
    std::string Name;
    std::int32_t FirstModel = -1;
    bool operator==(const FactoryBrand&) const = default;
};
struct FactoryModel {
    std::int32_t BrandIndex = -1;
    std::string Name;
    std::uint16_t DeviceIndex = 0;
    std::uint16_t CodeNumber = 0;
    bool operator==(const FactoryModel&) const = default;
};

struct FactoryIndex {
    std::vector<FactoryDevice> Devices;
    std::vector<FactoryBrand> Brands;
    std::vector<FactoryModel> Models;
    // One per model: its name as the model filter compares it (BuildModelSearchKeys); empty texts
    // until that has run.
    std::vector<std::string> SearchKeys;

    void clear();
};

enum class RemoteDbResult : std::int32_t {
    Ok = 0,
    Unreadable = 1,   // missing, not a zlib stream, or the counts do not fit the data
    SizeMismatch = 2, // shorter than the header, or its size field is not the inflated size
};

// Reads the inflated data into db (emptied first; left empty on failure) and its version.
RemoteDbResult ReadRemoteDb(std::span<const std::uint8_t> inflated, FactoryIndex& db, std::uint32_t& version);

// Writers, for the data builder and tests. Names are cut to their capacity.
std::vector<std::uint8_t> BuildRemoteDb(const FactoryIndex& db, std::uint32_t version);
// The same as the zlib stream the file holds.
std::vector<std::uint8_t> WriteRemoteDbFile(const FactoryIndex& db, std::uint32_t version);

// Each model's search key = its name in upper case (ASCII letters) without every character that
// occurs in IgnoreChars (characters compared exactly; nothing removed when IgnoreChars is empty).
void BuildModelSearchKeys(std::string_view ignoreChars, FactoryIndex& db);

} // namespace ir::core
