#pragma once
// The run-wide values several subsystems share: the program folder, the language, the device
// family and the learning constants of the loaded model. The application context owns the
// program's one; tests make their own.

#include "base/IniFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ir::core {

class ConfigSaver;
class LanguageSil;

class CoreState {
  public:
    CoreState() { reset(); }

    // The program folder: config.ini, data/, Binn/, Help/. Files in it are named through
    // appFile(), never by gluing texts together.
    std::filesystem::path AppPath;
    // Base address of the update files; always ends in "/" once set.
    std::string UpdateBaseUrl;
    // Copy of config.ini [Config] AutoIdentify.
    bool AutoIdentify = false;
    // Device family from the command line: 1 for "usb", 0 otherwise.
    std::uint8_t UsbMode = 0;
    // Text identifying this PC to the web service.
    std::string PcIdentifier;
    // Learning-block constants of the loaded model.
    std::int32_t LearnBaseAddress = 0;
    std::int32_t FirstLearnKeyId = 0;
    std::int32_t LearnBlocksPerTab = 0;
    // The web service's ShowAll answer.
    bool ShowAllShares = false;
    // Current language, 1-based; 0 until start-up has read it.
    std::uint8_t LangIndex = 0;
    // The per-user settings file that keeps the remembered web login (mode 0600).
    std::filesystem::path UserSettingsFile;
    // data\Language.ini, opened by the first text lookup that finds it and kept for the run; a
    // cache, so lookups through a const state may fill it.
    mutable std::optional<ir::base::IniFile> LanguageTexts;
    // Data\Language.sil as last parsed, with the write time and size it had then: every form
    // opened afterwards takes its texts from here instead of parsing the file again
    // (LanguageSilOf).
    mutable std::shared_ptr<const LanguageSil> LanguageForms;
    mutable std::filesystem::file_time_type LanguageFormsTime{};
    mutable std::uintmax_t LanguageFormsSize = 0;
    // config.ini saves a click hands off (a model switch); LoadConfigIni waits for them.
    std::shared_ptr<ConfigSaver> ConfigSaves;
    // The user was told that the waveform colour schemes cannot be kept: told once per run,
    // by whichever view finds it first.
    mutable bool ColorNoticeGiven = false;

    // AppPath + a relative name as the data files are named ("data\model.RMF", "config.ini"):
    // backslashes are separators, names match existing files without regard to case.
    std::filesystem::path appFile(std::string_view relative) const;

    // Everything back to its start value; UserSettingsFile back to its per-user default.
    void reset();
};

// $XDG_CONFIG_HOME/irremote/settings.ini, or ~/.config/irremote/settings.ini; empty without a home.
std::filesystem::path defaultUserSettingsFile();

} // namespace ir::core
