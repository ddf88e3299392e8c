/*
 * Turns irserver's argument list into ServerOptions and splits demo account text into a name and a
 * password. Every option takes exactly one following value, and a repeated option overwrites the
 * earlier one. The rules that join options (--cert with --key, only one demo account form, --data
 * required) are checked only after the whole list is read.
 */
#include "server/ServerOptions.h"

#include "server/WireText.h"

namespace ir::server {

// Example: "  bob :pw:x\r\nmore" is cut at the CR to "  bob :pw:x", split at the colon at index 6,
// giving the name "bob" (trimmed) and the password "pw:x" (kept as is, blanks included).
std::optional<DemoAccount> ParseDemoAccount(std::string_view text) {
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string_view::npos) text = text.substr(0, lineEnd);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return DemoAccount{std::string(TrimBlanks(text.substr(0, colon))), std::string(text.substr(colon + 1))};
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions options;
    bool haveData = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Runs before the option name is matched, so ["--bogus"] alone reports a missing value
        // rather than an unknown option.
        if (i + 1 >= args.size()) {
            error = "missing value after " + arg;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--data") {
            options.dataDir = value;
            // Tracks the last --data given, so "--data x --data ''" still fails.
            haveData = !value.empty();
        } else if (arg == "--seed") {
            options.seedDir = value;
        } else if (arg == "--cert") {
            options.certificateChain = value;
        } else if (arg == "--key") {
            options.privateKey = value;
        } else if (arg == "--demo-account") {
            // Only checks the form here; the raw text is kept and parsed again when the account is
            // made.
            if (!ParseDemoAccount(value)) {
                error = "--demo-account needs NAME:PASSWORD";
                return std::nullopt;
            }
            options.demoAccount = value;
        } else if (arg == "--demo-account-file") {
            options.demoAccountFile = value;
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            // "--port 70000" and "--port abc" are both refused; 0 is allowed.
            const auto port = ParseDecimal(value, 0, 65535);
            if (!port) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = static_cast<int>(*port);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // has_value() is compared, so an empty path still counts as given.
    if (options.certificateChain.has_value() != options.privateKey.has_value()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    if (options.demoAccount && options.demoAccountFile) {
        error = "--demo-account and --demo-account-file exclude each other";
        return std::nullopt;
    }
    if (!haveData) {
        error = "--data is needed";
        return std::nullopt;
    }
    return options;
}

} // namespace ir::server
