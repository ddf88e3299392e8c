#pragma once
// What irserver does between its command line and the stop signal: open the data folder, seed it,
// make the demo account, listen. "serving" is printed only once the service listens; any failure
// is said on the error stream and gives the process's exit code.

#include "server/ServerOptions.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

namespace ir::server {

class IrServer;

class ServerMain {
  public:
    // Exit codes.
    static constexpr int kSeedUnreadable = 2;
    static constexpr int kCannotListen = 3;
    static constexpr int kFailed = 4;
    static constexpr int kBadDemoAccount = 5;
    // The demo account is filed under the customer number a fresh installation asks its owner
    // list with, so what it uploads shows in that installation's Owner tab.
    static constexpr std::int64_t kDemoCustomerNumber = 1;

    ServerMain();
    ~ServerMain();
    ServerMain(const ServerMain&) = delete;
    ServerMain& operator=(const ServerMain&) = delete;

    // 0 once serving (the address on out); otherwise the exit code, and why on err.
    int start(const ServerOptions& options, std::ostream& out, std::ostream& err);
    void stop();
    // The running service; nothing before a successful start.
    IrServer* server() const { return server_.get(); }
    // The port it listens on; -1 before a successful start.
    int port() const { return port_; }

  private:
    // 0, or the exit code after saying why on err.
    int makeDemoAccount(const ServerOptions& options, std::ostream& err);

    std::unique_ptr<IrServer> server_;
    int port_ = -1;
};

} // namespace ir::server
