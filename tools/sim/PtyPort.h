#pragma once
// The simulator's end of a pseudo-terminal. The program opens the slave like any serial port;
// the simulator keeps a slave descriptor of its own so the master never sees the port vanish
// while the program closes and reopens it. Closing the master is an unplug: the program's reads
// then fail.

#include "SimBytes.h"

#include <string>

namespace ir::sim {

class PtyPort {
  public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool Open(std::string& error);
    void Close();
    bool IsOpen() const { return master_ >= 0; }
    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    // The rate the program set on its side; 0 when unknown.
    std::int32_t SlaveBaud() const;
    // Bytes read, 0 when none wait, -1 on failure.
    std::int32_t Read(std::uint8_t* buffer, std::size_t maxCount);
    bool Write(const Bytes& bytes);

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace ir::sim
