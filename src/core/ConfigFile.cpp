/*
 * Locates config.ini in the program folder, reads it and seeds it with defaults. Loading first
 * waits on any pending ConfigSaves, so a read sees what an earlier save wrote. EnsureConfigFile
 * writes the full set of defaults only when no file exists yet.
 */
#include "core/ConfigFile.h"

#include "core/ConfigSaver.h"
#include "core/CoreState.h"

#include <system_error>

namespace ir::core {

std::filesystem::path ConfigIniPath(const CoreState& core) {
    return core.appFile("config.ini");
}

ir::base::IniFile LoadConfigIni(const CoreState& core) {
    // When ConfigSaves is null, the file is read at once.
    if (core.ConfigSaves) core.ConfigSaves->wait();
    return ir::base::IniFile(ConfigIniPath(core));
}

std::int32_t ReadConfigInt(const CoreState& core, std::string_view section, std::string_view key) {
    // The whole file is loaded for each value read; a missing key reads as 0.
    return LoadConfigIni(core).readInteger(section, key, 0);
}

void WriteConfigDefaults(ir::base::IniFile& ini) {
    ini.writeBool(kConfigSection, "direct", kDefaultDirect);
    ini.writeString(kConfigSection, "proxySvr", "");
    ini.writeInteger(kConfigSection, "lang", 1);
    ini.writeString(kConfigSection, "ignore", kDefaultIgnoreHex);
    ini.writeBool(kConfigSection, "AutoSearch", kDefaultAutoSearch);
    ini.writeBool(kConfigSection, "BrandLeft", kDefaultBrandLeft);
    ini.writeBool(kConfigSection, "TypeByPage", kDefaultTypeByPage);
    ini.writeBool(kConfigSection, "autoupdate", kDefaultAutoUpdate);
    ini.writeBool(kConfigSection, "IgnoreKey", kDefaultIgnoreKey);
    ini.writeBool(kConfigSection, "AutoIdentify", kDefaultAutoIdentify);
    ini.writeInteger(kConfigSection, "Model", kDefaultModel);
    ini.writeBool("UI", "page1Admin", false);
    ini.writeBool("UI", "page2Admin", false);
    ini.writeString("updateinfo", "keysData.rif", kDefaultFactoryDbDate);
    ini.writeInteger("databse", "s", kDefaultDatabaseVersion);
    ini.writeBool("mimi", "igxh", false);
}

bool EnsureConfigFile(const CoreState& core) {
    const std::filesystem::path path = ConfigIniPath(core);
    std::error_code ec;
    // An existing file is left as it is, even if keys are missing. An error while checking
    // existence counts as no file, so defaults are written.
    if (std::filesystem::exists(path, ec)) return true;
    ir::base::IniFile ini;
    WriteConfigDefaults(ini);
    return ini.saveAs(path);
}

} // namespace ir::core
