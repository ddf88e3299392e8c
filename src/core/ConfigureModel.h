#pragma once
// What the settings dialog edits: config.ini [Config] and the print header of data\print.ini.
// The dialog shows values and hands them back; reading and writing the files happens here.

#include "core/CoreState.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ir::core {

struct ConfigureSettings {
    bool Direct = true;              // [Config] direct; the proxy is used when false
    std::string ProxySvr;            // [Config] proxySvr
    std::string ProxtPort;           // [Config] proxtPort
    std::int32_t LangItemIndex = -1; // LangIndex - 1; written as lang = index + 1
    std::string IgnoreChars;         // [Config] ignore, decoded from its hexadecimal digit pairs
    bool AutoSearch = false;
    bool BrandLeft = true;
    bool TypeByPage = false;
    bool AutoUpdate = false; // [Config] autoupdate
    bool IgnoreKey = true;
    bool AutoIdentify = false;
    std::string PrintCompany; // data\print.ini [Print] company
    std::string PrintAddress; // [Print] address
    std::string PrintContact; // [Print] contact
};

class ConfigureModel {
  public:
    explicit ConfigureModel(const CoreState& core) : core_(core) {}

    ConfigureSettings values;
    // Language names in the current language, for the language list.
    std::vector<std::string> languageNames;
    // Labels of the two proxy edits (language texts 46 and 47).
    std::string proxyServerLabel;
    std::string proxyPortLabel;

    // Reads both files (missing files and keys give the defaults) and the current language.
    void load();
    // Writes config.ini (direct, proxySvr, proxtPort, lang, ignore, AutoSearch, BrandLeft,
    // TypeByPage, IgnoreKey, AutoIdentify, autoupdate) then print.ini (company, address,
    // contact). False when either file could not be written.
    bool save() const;

    // The proxy edits are usable only while the proxy is chosen.
    bool proxyEditsEnabled() const { return !values.Direct; }

  private:
    const CoreState& core_;
};

std::filesystem::path PrintIniPath(const CoreState& core);

} // namespace ir::core
