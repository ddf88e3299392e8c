#pragma once
// The remote control's memory (a 16-bit address space) kept in a file, so a test can prepare it
// before the simulator starts and read it back afterwards. Every write is saved at once, through
// a temporary file and a rename.

#include "SimBytes.h"

#include <string>

namespace ir::sim {

class RemoteMemory {
  public:
    static constexpr std::size_t kSize = 0x10000;

    // Loads the file when it exists (a shorter file leaves the rest FF, like erased memory);
    // without a path the memory lives only in the process.
    bool Load(const std::string& path, std::string& error);
    // Bytes from address; beyond the end they read FF.
    Bytes Read(std::uint32_t address, std::size_t count) const;
    // Bytes beyond the end are ignored.
    bool Write(std::uint32_t address, const Bytes& data);
    const std::string& Path() const { return path_; }
    // A remote leaves the factory with its model id: low byte first at address 12 with its
    // complement after it; chips that keep it at address 8 hold it high byte first there.
    bool SetModelId(std::uint16_t modelId, bool atAddress8);

  private:
    bool Save();

    std::string path_;
    Bytes bytes_ = Bytes(kSize, 0xFF);
};

} // namespace ir::sim
