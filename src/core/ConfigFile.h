#pragma once
// config.ini in the program folder: its name, the defaults every reader uses, and the copy of
// those defaults written when the program starts without one.

#include "base/IniFile.h"
#include "core/CoreState.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ir::core {

inline constexpr std::string_view kConfigSection = "Config";

// [Config] defaults when a key is absent.
inline constexpr bool kDefaultDirect = true;
inline constexpr std::string_view kDefaultIgnoreHex = "202D2E";
inline constexpr bool kDefaultAutoSearch = false;
inline constexpr bool kDefaultBrandLeft = true;
inline constexpr bool kDefaultTypeByPage = false;
inline constexpr bool kDefaultAutoUpdate = false;
// A serial Read takes the remote's key records back unless the user chooses to skip them: skipping
// them by default loses every key code the remote holds.
inline constexpr bool kDefaultIgnoreKey = false;
inline constexpr bool kDefaultAutoIdentify = false;
inline constexpr std::int32_t kDefaultModel = -1;
// The web clients' proxy port when [Config] proxtPort is absent (the settings dialog shows empty).
inline constexpr std::string_view kDefaultProxyPort = "8000";
// [updateinfo] keysData.rif.
inline constexpr std::string_view kDefaultFactoryDbDate = "2020-09-19";
// [databse] s when absent: no factory database downloaded yet.
inline constexpr std::int32_t kDefaultDatabaseVersion = 2147483647;

std::filesystem::path ConfigIniPath(const CoreState& core);
// config.ini as it stands (empty when missing), bound to its path for save().
ir::base::IniFile LoadConfigIni(const CoreState& core);

// Integer of config.ini; 0 when absent or not a number.
std::int32_t ReadConfigInt(const CoreState& core, std::string_view section, std::string_view key);

// The defaults above written into ini, in the sections their readers use. Keys that mean
// something only by being absent (proxtPort, ModelUSB, [UI] page2H) are left out.
void WriteConfigDefaults(ir::base::IniFile& ini);

// At start-up: writes config.ini with the defaults when the program folder has none. True when
// the file exists afterwards.
bool EnsureConfigFile(const CoreState& core);

} // namespace ir::core
