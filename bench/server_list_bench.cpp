// The web service's list answers under load: 64 clients at once, each asking on a connection of
// its own (the service serves one request per connection) for the public code list
// (search_list?data=2) or the factory download counts (ClientSysDownInfo), gzip accepted, as the
// program asks. The service is the irserver program in a process of its own on a data folder of
// 2000 shared codes and 2000 counts; its log goes to /dev/null.
//
// Counters: requests per second, the 99th percentile of the answer time (ms), and the service's
// peak resident memory (MiB, VmHWM) over the run. IR_BENCH_SERVER names another irserver program
// to measure instead (an older build, for a before/after figure on the same machine).

#include "server/CodeLists.h"
#include "server/DeviceTextHeader.h"
#include "server/IrServer.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kClients = 64;
constexpr int kRequestsPerClient = 300;
constexpr int kEntries = 2000;

std::string serverProgram() {
    const char* other = std::getenv("IR_BENCH_SERVER");
    return other && *other ? other : IR_SERVER_PATH;
}

// A data folder with the lists filled, made once.
const std::filesystem::path& dataFolder() {
    static const std::filesystem::path folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "server-list-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        const std::filesystem::path dir = tmpl;
        ir::server::IrServer server(dir);
        const char* brands[] = {"Sony",      "LG",      "Samsung", "Philips",
                                "Panasonic", "Toshiba", "Sharp",   "Hitachi"};
        for (int i = 0; i < kEntries; ++i) {
            const std::string brand = brands[i % 8];
            const std::string model = "RM-" + std::to_string(100000 + i);
            const std::string text = "[Info]\r\nFileFormat=NUVASTO\r\nDevice=TV\r\nBrand=" + brand +
                                     "\r\nModel=" + model + "\r\n[Keys]\r\n0,Power=0051 4 FB 8\r\n";
            server.codeLists().putShared("bench:" + std::to_string(i), {"NUVASTO", "TV", brand, model},
                                         "irremote", i % 50, text);
            server.codeLists().putSysDown({brand, model, "TV", 1000 + i, i % 70});
        }
        return dir;
    }();
    return folder;
}

// The service in a process of its own, for as long as this lives.
class ServerProcess {
  public:
    ServerProcess() {
        int out[2];
        if (::pipe(out) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string program = serverProgram();
        const std::string data = dataFolder().string();
        std::vector<std::string> args = {program, "--data", data, "--port", "0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "irserver: serving http://127.0.0.1:PORT/root/ ..."
        std::string line;
        char ch = 0;
        while (::read(out[0], &ch, 1) == 1 && ch != '\n')
            line += ch;
        ::close(out[0]);
        const auto colon = line.rfind(':', line.find("/root/"));
        if (colon == std::string::npos) std::abort();
        port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }
    // Peak resident memory so far, in MiB.
    double peakMiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

void RunClients(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const ServerProcess server;
        std::vector<std::vector<double>> times(kClients);
        std::atomic<int> failed = 0;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                times[static_cast<std::size_t>(c)].reserve(kRequestsPerClient);
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    httplib::Client cli("127.0.0.1", server.port());
                    cli.set_decompress(false);
                    cli.set_read_timeout(30, 0);
                    const auto sent = std::chrono::steady_clock::now();
                    auto res = cli.Get(path, {{"Accept-Encoding", "gzip"}});
                    const std::chrono::duration<double, std::milli> took =
                        std::chrono::steady_clock::now() - sent;
                    if (!res || res->status != 200 || res->body.empty()) ++failed;
                    times[static_cast<std::size_t>(c)].push_back(took.count());
                }
            });
        for (auto& t : clients)
            t.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::vector<double> all;
        for (const auto& t : times)
            all.insert(all.end(), t.begin(), t.end());
        std::sort(all.begin(), all.end());
        state.SetIterationTime(elapsed.count());
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / elapsed.count();
        state.counters["p99_ms"] = all[all.size() * 99 / 100];
        state.counters["peak_MiB"] = server.peakMiB();
        state.counters["failed"] = failed.load();
    }
}

void BM_PublicList64Clients(benchmark::State& state) {
    RunClients(state, "/root/search_list?data=2");
}
BENCHMARK(BM_PublicList64Clients)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DownloadCounts64Clients(benchmark::State& state) {
    RunClients(state, "/root/ClientSysDownInfo");
}
BENCHMARK(BM_DownloadCounts64Clients)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
