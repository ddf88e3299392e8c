#pragma once
// The factory database's own sources in data-src/factory, beside the protocol table
// (FlipperProtocolMap.h) and the key-name table (FactoryKeyNames.h):
//
// factory.txt
//   [database]
//   version = 1                              remote.db's version word
//   collection = irdata/flipper-irdb-cc0     the collection's folder, under data-src
//   [device types]
//   TVs                          TV          rows: a folder of the collection ("/" between
//   Car_Multimedia/DVD_Players   DVD         folders) and our device type (upper case, at most 8
//                                            characters). A file takes the row of the longest
//                                            folder it lies in; the folder below it is the brand's
//                                            (a row of two or more folders may name the brand's).
//                                            Device types are numbered in order of first mention.
//   [brands]
//   "Fossi Audio"   "Fosi Audio"             rows: a brand folder and the brand's name; other
//                                            brand folders name their brand with "_" as blanks.
// codes.txt
//   [codes]
//   1   "TVs/Samsung/Samsung_AA59-00484A.ir" rows: a code number (1 .. 65535) and the file of the
//                                            collection whose set has it, so numbers users have
//                                            seen stay with their set from build to build.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ir::mkdata {

struct DeviceFolder {
    std::string folder; // "Car_Multimedia/DVD_Players"
    std::string deviceType;
};

struct FactorySources {
    std::uint32_t version = 0;
    std::filesystem::path collection; // relative to data-src
    std::vector<std::string> deviceTypes;
    std::vector<DeviceFolder> deviceFolders;
    std::map<std::string, std::string> brandNames;   // by brand folder
    std::map<std::string, std::int32_t> codeNumbers; // by file, relative to the collection
};

inline constexpr std::int32_t kMaxFactoryCodeNumber = 65535; // remote.db holds 16 bits

// Reads factory.txt and codes.txt of the folder; throws DataSourceError naming file and line.
FactorySources ReadFactorySources(const std::filesystem::path& folder);

} // namespace ir::mkdata
