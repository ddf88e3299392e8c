/*
 * Spawns the simulator binary with posix_spawn inside a fresh temporary folder and passes it paths
 * for its port file, port link, memory file and control socket. It then waits until both the port
 * file and the link exist before connecting to the control socket. Command writes one
 * newline-terminated line and reads the answer byte by byte up to a newline. Stop, also run by the
 * destructor, sends quit, reaps or kills the child and removes the folder.
 */
#include "sim_support/SimProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ir::device::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr int kAnswerLimitMs = 5000;

} // namespace

SimProcess::~SimProcess() {
    Stop();
}

bool SimProcess::Start(std::int32_t kind, double timeScale, const std::vector<std::string>& extraArgs,
                       std::string& error) {
#ifndef IR_SIM_PATH
    error = "the simulator was not built with the tests";
    return false;
#else
    // mkdtemp rewrites the trailing XXXXXX in place, so tmpl then holds the created folder; dir_
    // must be set before args is built because PortPath and MemoryPath derive from it.
    std::string tmpl = (std::filesystem::temp_directory_path() / "irsim-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        error = "mkdtemp failed";
        return false;
    }
    dir_ = tmpl;
    const std::string control = (dir_ / "control").string();
    const std::string portFile = (dir_ / "port.txt").string();
    std::vector<std::string> args = {
        IR_SIM_PATH, "--kind", std::to_string(kind), "--time-scale", std::to_string(timeScale), "--port-file",
        portFile,    "--link", PortPath(),           "--memory",     MemoryPath().string(),     "--control",
        control};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // posix_spawn takes a null-terminated array of mutable char pointers; they point into args,
    // which must stay alive until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir_ / "stdout.txt").string();
    // The child's standard output goes to stdout.txt in the folder, truncated on each start.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int spawned = ::posix_spawn(&pid_, IR_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        error = std::string("cannot start the simulator: ") + std::strerror(spawned);
        return false;
    }

    const auto deadline = Clock::now() + kStartLimit;
    // Polls every 5 ms. A child that has already exited is reaped and reported at once instead of
    // waiting out the 10 s limit.
    while (!std::filesystem::exists(portFile) || !std::filesystem::exists(PortPath())) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "the simulator ended at start";
            return false;
        }
        if (Clock::now() > deadline) {
            error = "the simulator did not publish its port";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is zero-initialised and at most its size minus one bytes are copied, so the last
    // byte stays a terminator and an overlong path is cut short.
    std::strncpy(address.sun_path, control.c_str(), sizeof address.sun_path - 1);
    if (control_ < 0 ||
        ::connect(control_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot reach the control channel";
        return false;
    }
    return true;
#endif
}

std::string SimProcess::Command(const std::string& line) {
    if (control_ < 0) return "error no simulator";
    const std::string sent = line + "\n";
    if (::send(control_, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
        return "error send failed";
    std::string answer;
    char c;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
    while (Clock::now() < deadline) {
        pollfd pfd{control_, POLLIN, 0};
        // Each poll waits at most 100 ms, so the 5000 ms deadline is checked between polls; a read
        // returning zero (peer closed) or an error ends the loop.
        if (::poll(&pfd, 1, 100) <= 0) continue;
        if (::read(control_, &c, 1) != 1) break;
        if (c == '\n') return answer;
        answer.push_back(c);
    }
    return "error no answer";
}

void SimProcess::Stop() {
    if (control_ >= 0) {
        Command("quit");
        ::close(control_);
        control_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // After quit, the child gets 5 s to exit on its own before SIGKILL and a blocking wait.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

} // namespace ir::device::testing
