#pragma once
// Loads shared code sets, factory download counts and service settings from a seed folder.
//
// seed.json in the folder:
//   {
//     "settings": {"tips": 1, "ShowAll": 0},
//     "shared":   [{"file": "codes/sony-tv.txt", "provider": "irremote", "downloads": 0}, ...],
//     "sysdown":  [{"pp": "Sony", "xh": "RM-ED009", "dev": "TV", "code": 1234, "ct": 5}, ...]
//   }
// "file" names a device text (UTF-8, or GB18030) inside the folder. Seeding again replaces what
// the same file stored before, so a seed can be rerun after editing it.

#include "server/CodeLists.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ir::server {

struct SeedReport {
    int sharedCodes = 0;
    int sysDownEntries = 0;
    int settings = 0;
    // One line per entry that was left out, and why.
    std::vector<std::string> problems;
    // False when seed.json itself could not be read.
    bool readable = true;
};

class Seeder {
  public:
    static constexpr const char* kSeedFile = "seed.json";

    explicit Seeder(CodeLists& lists) : lists_(lists) {}
    SeedReport seedFrom(const std::filesystem::path& dir);

  private:
    void seedShared(const std::filesystem::path& dir, const nlohmann::json& entries, SeedReport& report);
    void seedSysDown(const nlohmann::json& entries, SeedReport& report);
    void seedSettings(const nlohmann::json& settings, SeedReport& report);

    CodeLists& lists_;
};

} // namespace ir::server
