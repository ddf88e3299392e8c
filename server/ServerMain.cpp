/*
 * Runs irserver's start-up in a fixed order: it caps glibc's malloc arenas, opens the IrServer on
 * the data folder, seeds the code lists when asked, makes the demo account, hands err to the
 * server as its log, turns on TLS when a certificate is given, and listens. Each failing step
 * writes one "irserver:" line on err and returns its own exit code, and an exception from any step
 * becomes kFailed. server_ must exist before the demo account is made, because registration goes
 * through its accounts. stop() and the destructor act only once server_ exists.
 */
#include "server/ServerMain.h"

#include "server/Accounts.h"
#include "server/IrServer.h"
#include "server/Seeder.h"

#include <fstream>
#include <malloc.h>
#include <ostream>

namespace ir::server {

namespace {

// Checked against the file's size before anything is read, so a 5000-byte file is refused without
// loading it.
constexpr std::uintmax_t kMaxDemoAccountFileBytes = 4096;
// glibc gives threads malloc arenas of their own, up to eight per core, and keeps what each arena
// once held: with a thread per connection a burst of requests leaves that many heaps behind. The
// service spends its time waiting on sockets, not in malloc; two arenas are plenty.
constexpr int kMallocArenas = 2;

} // namespace

ServerMain::ServerMain() = default;

ServerMain::~ServerMain() {
    stop();
}

void ServerMain::stop() {
    if (server_) server_->stop();
}

int ServerMain::makeDemoAccount(const ServerOptions& options, std::ostream& err) {
    std::string text;
    // The inline text is used when both forms are set; with neither, no account is made and 0 is
    // returned.
    if (options.demoAccount) {
        text = *options.demoAccount;
    } else if (options.demoAccountFile) {
        std::error_code ec;
        // The error_code form makes a missing or unreadable path set ec instead of throwing, and
        // all three failures give the same message.
        const auto size = std::filesystem::file_size(*options.demoAccountFile, ec);
        std::ifstream in(*options.demoAccountFile, std::ios::binary);
        if (ec || size > kMaxDemoAccountFileBytes || !in) {
            err << "irserver: cannot read the demo account file " << options.demoAccountFile->string()
                << "\n";
            return kBadDemoAccount;
        }
        // Reads the whole file; ParseDemoAccount then keeps only its first line.
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        return 0;
    }
    // Neither the text nor the password ever goes to the log; only the name does.
    const auto demo = ParseDemoAccount(text);
    if (!demo) {
        err << "irserver: the demo account must be given as NAME:PASSWORD\n";
        return kBadDemoAccount;
    }
    // NameTaken counts as success, so a restart with the same option leaves the existing password
    // alone and still starts.
    switch (server_->accounts().registerUser(demo->name, demo->password, kDemoCustomerNumber)) {
    case RegisterResult::Ok:
        err << "irserver: demo account \"" << demo->name << "\" created\n";
        return 0;
    case RegisterResult::NameTaken:
        err << "irserver: demo account \"" << demo->name
            << "\" exists already; its password is left as it is\n";
        return 0;
    case RegisterResult::BadName:
        err << "irserver: the demo account's name must have 1 to " << Accounts::kMaxNameChars
            << " characters\n";
        return kBadDemoAccount;
    case RegisterResult::BadPassword:
    // A bad customer number shares the password message and exit code.
    case RegisterResult::BadCustomerNumber:
        err << "irserver: the demo account's password must have at least " << Accounts::kMinPasswordChars
            << " characters\n";
        return kBadDemoAccount;
    }
    // Reached only for a result outside the cases above, which is treated as a bad account.
    return kBadDemoAccount;
}

int ServerMain::start(const ServerOptions& options, std::ostream& out, std::ostream& err) {
    ::mallopt(M_ARENA_MAX, kMallocArenas);
    try {
        server_ = std::make_unique<IrServer>(options.dataDir);
        if (options.seedDir) {
            // Problems are reported one per line, but only an unreadable seed stops the start; a
            // partial seed still goes on.
            const SeedReport report = Seeder(server_->codeLists()).seedFrom(*options.seedDir);
            for (const auto& problem : report.problems)
                err << "irserver: seed: " << problem << "\n";
            if (!report.readable) return kSeedUnreadable;
            err << "irserver: seeded " << report.sharedCodes << " shared code sets, " << report.sysDownEntries
                << " download counts, " << report.settings << " settings\n";
        }
        if (const int rc = makeDemoAccount(options, err); rc != 0) return rc;
        // From here on the server logs to err through a pointer, so err must outlive the running
        // server.
        server_->setLog(&err);
        // privateKey is dereferenced unchecked; this relies on both paths being set together, as
        // ParseServerOptions requires.
        if (options.certificateChain) server_->useTls(*options.certificateChain, *options.privateKey);
        // Returns the port actually bound, which matters for port 0, or a negative value when
        // listening fails.
        const int port = server_->start(options.host, options.port);
        if (port < 0) {
            err << "irserver: cannot listen on " << options.host << ":" << options.port << ": "
                << server_->startError() << "\n";
            return kCannotListen;
        }
        // port_ changes only here, so it stays -1 after any failed start.
        port_ = port;
        out << "irserver: serving " << (options.certificateChain ? "https" : "http") << "://" << options.host
            << ":" << port << "/root/ (updates under /update/)" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        err << "irserver: " << e.what() << "\n";
        return kFailed;
    }
}

} // namespace ir::server
