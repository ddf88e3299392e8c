#pragma once
// Runs the simulated programmer (irsim) as a child process in a folder of its own: the port is a
// symbolic link in that folder that follows the pseudo-terminal across unplug and plug, and the
// control channel is a unix socket beside it.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ir::device::testing {

class SimProcess {
  public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // False with a message when the simulator did not come up.
    bool Start(std::int32_t kind, double timeScale, const std::vector<std::string>& extraArgs,
               std::string& error);
    // One control line; the simulator's answer line ("ok ..." or "error ...").
    std::string Command(const std::string& line);
    std::string PortPath() const { return (dir_ / "port").string(); }
    std::filesystem::path MemoryPath() const { return dir_ / "memory.bin"; }

  private:
    void Stop();

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int control_ = -1;
};

} // namespace ir::device::testing
