#pragma once
// data\MyDatabase.dat, the user's own code sets. Little-endian:
//   0 i32 1 | 4 ShortString[17] "Tessal Zuzivuvire" | 22 59 reserved | 81 u32 item count
//   85 u32 file size, must equal the real size | 89 f64 save time (local, days since 1899-12-30)
//   97 255 reserved | 352 the items, each followed by its key records
// Item, 163 bytes:
//   0 ShortString[5] record number (decimal) | 6 ShortString[16] device type
//   23 ShortString[32] brand | 56 ShortString[32] model | 89 u8 key record count k | 90 u8 edited
//   91 f64 stored at | 99 64 not used (carried when an item is replaced)
// Key record, 129 bytes, k of them:
//   0 i32 KeyID | 4 u8 flag, 1 | 5 ShortString[12] name | 18 i32 library index (-1 = none)
//   22 ShortString[8] protocol id | 31 ShortString[32] description | 64 u8 not used
//   65 8 x i64 parameters
// The signature and the leading 1 are written but not checked; readers find a key's protocol again
// by its id, the stored library index and description only inform.

#include "core/MessageReporter.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kMyDbHeaderSize = 352;
inline constexpr std::size_t kMyDbItemSize = 163;
inline constexpr std::size_t kMyDbKeySize = 129;
inline constexpr std::size_t kMyDbCountOffset = 81;
inline constexpr std::size_t kMyDbSizeOffset = 85;
inline constexpr std::size_t kMyDbSavedAtOffset = 89;
inline constexpr std::size_t kMyDbRecordIdCapacity = 5;
inline constexpr std::size_t kMyDbDeviceCapacity = 16;
inline constexpr std::size_t kMyDbBrandCapacity = 32;
inline constexpr std::size_t kMyDbModelCapacity = 32;
inline constexpr std::size_t kMyDbKeyNameCapacity = 12;
inline constexpr std::size_t kMyDbProtocolIdCapacity = 8;
inline constexpr std::size_t kMyDbDescriptionCapacity = 32;
inline constexpr std::size_t kMyDbUnusedSize = 64;
inline constexpr std::size_t kMyDbMaxKeys = 255;
inline constexpr std::size_t kMyDbParamCount = 8;
// Larger files are not read (and so never overwritten).
inline constexpr std::size_t kMaxMyDatabaseBytes = 256u << 20;

struct UserCodeKey {
    std::int32_t KeyId = 0;
    std::uint8_t Flag = 1;
    std::string Name; // texts UTF-8, cut to their capacities when written
    std::int32_t LibIndex = -1;
    std::string ProtocolId;
    std::string Description;
    std::array<std::int64_t, kMyDbParamCount> Params{};

    bool operator==(const UserCodeKey&) const = default;
};

struct UserCodeSet {
    std::string RecordId;
    std::string Device;
    std::string Brand;
    std::string Model;
    std::uint8_t Edited = 0; // 1 when copied from another item or stored from an edited slot
    double StoredAt = 0;     // local, days since 1899-12-30
    std::array<std::uint8_t, kMyDbUnusedSize> Unused{};
    std::vector<UserCodeKey> Keys; // the first 255 are stored

    // Key records the item stores.
    std::uint8_t KeyCount() const;
    bool operator==(const UserCodeSet&) const = default;
};
using UserCodeSets = std::vector<UserCodeSet>;

enum class MyDatabaseResult : std::int32_t {
    Ok = 0,      // loaded, or no file
    Damaged = 1, // wrong size field, a count or record that does not fit, or unreadable
};

enum class MyDatabaseSaveResult {
    Saved,
    RefusedDamaged, // the file there does not load; it is kept as it is
    WriteFailed,    // the previous file is kept as it was
};

// Items = the file's items (emptied on Damaged). A record number that is empty or not all
// decimal digits is read as the item's index.
MyDatabaseResult ReadMyDatabase(std::span<const std::uint8_t> file, UserCodeSets& items);
std::vector<std::uint8_t> WriteMyDatabase(const UserCodeSets& items, double savedAt);

// Ok with no items when the file does not exist.
MyDatabaseResult LoadMyDatabase(const std::filesystem::path& fileName, UserCodeSets& items);
// Replaces the file atomically. A file already there that does not load is never overwritten: its
// codes would be lost. Refusals and failures are reported through the message reporter.
MyDatabaseSaveResult SaveMyDatabase(const UserCodeSets& items, const std::filesystem::path& fileName,
                                    const MessageReporter& reporter);

// Reported when a save is refused or fails.
inline constexpr std::string_view kMyDatabaseDamagedText =
    "The code database data\\MyDatabase.dat is damaged and was not changed. Move it aside to store codes "
    "again.";
inline constexpr std::string_view kMyDatabaseNameTooLongText =
    "The device type, brand or model is too long for the code database data\\MyDatabase.dat; nothing "
    "was stored.";
inline constexpr std::string_view kMyDatabaseWriteFailedText =
    "The code database data\\MyDatabase.dat could not be written; it was not changed.";

} // namespace ir::core
