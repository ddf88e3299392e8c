#pragma once
// Saves config.ini off the caller's thread, one save at a time: a model switch writes its choice
// without waiting for the disk. Readers of config.ini wait for the save in hand first (through
// LoadConfigIni), so nobody reads the file before it or writes over it.

#include "base/IniFile.h"

#include <future>
#include <mutex>

namespace ir::core {

class ConfigSaver {
  public:
    ConfigSaver() = default;
    ConfigSaver(const ConfigSaver&) = delete;
    ConfigSaver& operator=(const ConfigSaver&) = delete;
    ~ConfigSaver();

    // Starts saving ini to its path once the save in hand is done.
    void saveLater(ir::base::IniFile ini);
    // Waits for the save in hand; false when it failed.
    bool wait();

  private:
    std::mutex mutex_;
    std::shared_future<bool> pending_;
};

} // namespace ir::core
