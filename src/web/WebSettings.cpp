/*
 * Reads the web client's settings from config.ini. ReadWebSettings turns an ini file into a
 * WebSettings value with every default filled in, and LoadWebSettings reads the run's config file
 * through the core state and copies that value into the web state and the core state.
 */
#include "web/WebSettings.h"

#include "core/ConfigFile.h"
#include "core/CoreState.h"
#include "web/CacheCipher.h"
#include "web/WebState.h"

namespace ir::web {

std::string WithTrailingSlash(std::string_view address) {
    std::string text(address);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

WebSettings ReadWebSettings(const ir::base::IniFile& config) {
    using ir::core::kConfigSection;
    WebSettings s;
    const std::string root = config.readString(kConfigSection, "WebServiceRoot");
    s.WebServiceRoot = WithTrailingSlash(root.empty() ? kDefaultWebServiceRoot : root);
    const std::string update = config.readString(kConfigSection, "UpdateBaseUrl");
    s.UpdateBaseUrl = WithTrailingSlash(update.empty() ? kDefaultUpdateBaseUrl : update);
    const std::int32_t customer =
        config.readInteger(kConfigSection, "CustomerNumber", kDefaultCustomerNumber);
    // Out-of-range values, such as -1 or 70000, fall back to the default of 1 instead of being cut
    // to 16 bits.
    s.CustomerNumber =
        customer >= 0 && customer <= 65535 ? static_cast<std::uint16_t>(customer) : kDefaultCustomerNumber;
    s.CacheKeyText = config.readString(kConfigSection, "CacheKeyText");
    if (s.CacheKeyText.empty()) s.CacheKeyText = kDefaultCacheKeyText;
    s.CaFile = config.readString(kConfigSection, "CaFile");
    return s;
}

void LoadWebSettings(WebState& web) {
    const WebSettings s = ReadWebSettings(ir::core::LoadConfigIni(web.core()));
    web.WebServiceRoot = s.WebServiceRoot;
    web.CustomerNumber = s.CustomerNumber;
    web.CacheKeyText = s.CacheKeyText;
    web.CaFile = s.CaFile;
    // The update address goes to the core state, not to web.
    web.core().UpdateBaseUrl = s.UpdateBaseUrl;
}

} // namespace ir::web
