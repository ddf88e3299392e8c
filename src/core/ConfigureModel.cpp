/*
 * Reads and writes the settings dialog's values: config.ini [Config] and the [Print] header of
 * data\print.ini. Both methods open config.ini through LoadConfigIni, so they see it after any
 * background save still in hand. save writes the dialog's keys into that loaded copy, so other
 * keys in config.ini are kept. It then writes print.ini, creating its folder when needed.
 */
#include "core/ConfigureModel.h"

#include "base/IniFile.h"
#include "core/ConfigFile.h"
#include "core/CoreState.h"
#include "core/HexText.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"

#include <system_error>

namespace ir::core {

namespace {

constexpr std::string_view kPrintSection = "Print";

} // namespace

std::filesystem::path PrintIniPath(const CoreState& core) {
    return core.appFile("data\\print.ini");
}

void ConfigureModel::load() {
    const ir::base::IniFile config = LoadConfigIni(core_);
    ConfigureSettings& v = values;
    v.Direct = config.readBool(kConfigSection, "direct", kDefaultDirect);
    v.ProxySvr = config.readString(kConfigSection, "proxySvr");
    v.ProxtPort = config.readString(kConfigSection, "proxtPort");
    // LangIndex is 1-based and 0 before start-up reads it, so the list index is LangIndex - 1,
    // which is -1 until then. save writes index + 1 back, e.g. index 2 becomes lang = 3.
    v.LangItemIndex = static_cast<std::int32_t>(core_.LangIndex) - 1;
    // The ignore characters are stored as hexadecimal digit pairs; they are decoded here and
    // encoded again by StrToHexStr on save.
    v.IgnoreChars = HexStrToStr(config.readString(kConfigSection, "ignore", kDefaultIgnoreHex));
    v.AutoSearch = config.readBool(kConfigSection, "AutoSearch", kDefaultAutoSearch);
    v.BrandLeft = config.readBool(kConfigSection, "BrandLeft", kDefaultBrandLeft);
    v.TypeByPage = config.readBool(kConfigSection, "TypeByPage", kDefaultTypeByPage);
    v.AutoUpdate = config.readBool(kConfigSection, "autoupdate", kDefaultAutoUpdate);
    v.IgnoreKey = config.readBool(kConfigSection, "IgnoreKey", kDefaultIgnoreKey);
    v.AutoIdentify = config.readBool(kConfigSection, "AutoIdentify", kDefaultAutoIdentify);

    // print.ini keys have no default given, so a missing file or key leaves that field at
    // readString's own default.
    const ir::base::IniFile print(PrintIniPath(core_));
    v.PrintCompany = print.readString(kPrintSection, "company");
    v.PrintAddress = print.readString(kPrintSection, "address");
    v.PrintContact = print.readString(kPrintSection, "contact");

    languageNames = FillLanguageList(core_);
    proxyServerLabel = GetLangMessage(core_, msg::kProxyServerLabel);
    proxyPortLabel = GetLangMessage(core_, msg::kProxyPortLabel);
}

bool ConfigureModel::save() const {
    const ConfigureSettings& v = values;
    ir::base::IniFile config = LoadConfigIni(core_);
    config.writeBool(kConfigSection, "direct", v.Direct);
    config.writeString(kConfigSection, "proxySvr", v.ProxySvr);
    config.writeString(kConfigSection, "proxtPort", v.ProxtPort);
    config.writeInteger(kConfigSection, "lang", v.LangItemIndex + 1);
    config.writeString(kConfigSection, "ignore", StrToHexStr(v.IgnoreChars));
    config.writeBool(kConfigSection, "AutoSearch", v.AutoSearch);
    config.writeBool(kConfigSection, "BrandLeft", v.BrandLeft);
    config.writeBool(kConfigSection, "TypeByPage", v.TypeByPage);
    config.writeBool(kConfigSection, "IgnoreKey", v.IgnoreKey);
    config.writeBool(kConfigSection, "AutoIdentify", v.AutoIdentify);
    config.writeBool(kConfigSection, "autoupdate", v.AutoUpdate);
    // config.ini's result is kept, and print.ini is still written when config.ini fails.
    const bool configSaved = config.save();

    const std::filesystem::path printPath = PrintIniPath(core_);
    ir::base::IniFile print(printPath);
    print.writeString(kPrintSection, "company", v.PrintCompany);
    print.writeString(kPrintSection, "address", v.PrintAddress);
    print.writeString(kPrintSection, "contact", v.PrintContact);
    std::error_code ec;
    // The data folder may be missing; any error creating it is ignored here, and the result of
    // print.save() decides.
    std::filesystem::create_directories(printPath.parent_path(), ec);
    const bool printSaved = print.save();
    return configSaved && printSaved;
}

} // namespace ir::core
