#pragma once
// Where the web service is: config.ini [Config] entries, read at start-up. Without them the
// program talks to the web service of this machine (server/, started with --port 8765).
//
//   WebServiceRoot   base address of the web service       "http://127.0.0.1:8765/root/"
//   CustomerNumber   the installation's customer number    0 .. 65535, default 1
//   UpdateBaseUrl    base address of the update files      "https://127.0.0.1:8765/update/"
//   CacheKeyText     key text of the list caches           kDefaultCacheKeyText
//   CaFile           CA certificates for HTTPS             empty = the system's store
//
// Base addresses always end in "/" once read.

#include "base/IniFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::web {

class WebState;

inline constexpr int kDefaultWebPort = 8765;
inline constexpr std::string_view kDefaultWebServiceRoot = "http://127.0.0.1:8765/root/";
inline constexpr std::string_view kDefaultUpdateBaseUrl = "https://127.0.0.1:8765/update/";
inline constexpr std::uint16_t kDefaultCustomerNumber = 1;

struct WebSettings {
    std::string WebServiceRoot;
    std::uint16_t CustomerNumber = kDefaultCustomerNumber;
    std::string UpdateBaseUrl;
    std::string CacheKeyText;
    std::string CaFile;
};

// The settings of config (defaults for entries that are absent, empty or out of range).
WebSettings ReadWebSettings(const ir::base::IniFile& config);

// Start-up: config.ini's settings into web and the core state's UpdateBaseUrl.
void LoadWebSettings(WebState& web);

// The text with a "/" at its end.
std::string WithTrailingSlash(std::string_view address);

} // namespace ir::web
