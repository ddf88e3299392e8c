#pragma once
// The command line of irserver:
//   irserver --data DIR [--port N] [--host ADDR] [--seed DIR] [--cert FILE --key FILE]
//            [--demo-account NAME:PASSWORD | --demo-account-file FILE]
// --port defaults to 8080 (0 takes any free port); --host defaults to 127.0.0.1, so the service
// is reachable from this machine only unless told otherwise. With --cert and --key (both or
// neither) it speaks HTTPS only. A demo account is made at start unless one of that name exists;
// the file form keeps the password out of the process list.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::server {

struct ServerOptions {
    std::filesystem::path dataDir;
    std::optional<std::filesystem::path> seedDir;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::optional<std::filesystem::path> certificateChain;
    std::optional<std::filesystem::path> privateKey;
    // "NAME:PASSWORD" as given, or the file whose first line is that.
    std::optional<std::string> demoAccount;
    std::optional<std::filesystem::path> demoAccountFile;
};

struct DemoAccount {
    std::string name;
    std::string password;
};

// "NAME:PASSWORD" split at its first colon (line ends and blanks around the name trimmed);
// nothing without a colon.
std::optional<DemoAccount> ParseDemoAccount(std::string_view text);

// Nothing (and the reason in error) for a command line that does not fit.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);

inline constexpr const char* kServerUsage =
    "usage: irserver --data DIR [--port N] [--host ADDR] [--seed DIR] [--cert FILE --key FILE]\n"
    "                [--demo-account NAME:PASSWORD | --demo-account-file FILE]\n"
    "  --data DIR   folder of the database (made on first start), static/ and update/\n"
    "  --port N     port to listen on (default 8080; 0 = any free port)\n"
    "  --host ADDR  address to bind (default 127.0.0.1)\n"
    "  --seed DIR   load the shared code sets of DIR/seed.json before serving\n"
    "  --cert FILE  PEM certificate chain: serve HTTPS instead of HTTP (needs --key)\n"
    "  --key FILE   PEM private key of the certificate\n"
    "  --demo-account NAME:PASSWORD  make this account at start unless the name exists\n"
    "  --demo-account-file FILE      the same, NAME:PASSWORD read from the file's first line\n";

} // namespace ir::server
