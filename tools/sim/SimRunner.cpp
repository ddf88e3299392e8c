/*
 * Runs the simulator as one poll loop that feeds bytes from the pseudo-terminal, or reports from
 * the HID socket and uhid device, into the device model. The model's replies pass through the
 * fault plan and wait in outgoing_, keyed by the real microsecond they are due. Control lines are
 * answered by Command, which injects faults, learned signals, memory edits, unplug and plug. Run
 * loads memory and builds the model before the first Plug, and device time is real time divided by
 * timeScale.
 */
#include "SimRunner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace ir::sim {

namespace {

// Writes a sibling .tmp file and renames it over path, so a reader of the port file sees either
// the old contents or the whole new line. The inner scope closes the stream before the rename.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

SimRunner::SimRunner(SimOptions options) : options_(std::move(options)) {}

std::int64_t SimRunner::RealUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

// Real elapsed time is scaled to device time and truncated, e.g. 3,000 real us at timeScale 0.5 is
// 6 device ms.
std::int64_t SimRunner::DeviceMs() const {
    return static_cast<std::int64_t>(static_cast<double>(RealUs()) / 1000.0 / options_.timeScale);
}

bool SimRunner::PublishPort(std::string& error) {
    const std::string& slave = pty_.SlavePath();
    if (!options_.linkPath.empty()) {
        // The link is built under a temporary name and renamed over linkPath, which replaces an
        // old link in one step. A stale temporary is removed first because symlink fails when the
        // name already exists.
        const std::string temp = options_.linkPath + ".tmp";
        ::unlink(temp.c_str());
        if (::symlink(slave.c_str(), temp.c_str()) != 0 ||
            std::rename(temp.c_str(), options_.linkPath.c_str()) != 0) {
            error = "cannot link " + options_.linkPath;
            return false;
        }
    }
    if (!options_.portFile.empty() && !WriteFileAtomically(options_.portFile, slave + "\n")) {
        error = "cannot write " + options_.portFile;
        return false;
    }
    if (out_ != nullptr) *out_ << slave << std::endl;
    return true;
}

bool SimRunner::Plug(std::string& error) {
    if (Hid()) return PlugHid(error);
    if (pty_.IsOpen()) return true;
    return pty_.Open(error) && PublishPort(error);
}

bool SimRunner::PlugHid(std::string& error) {
    if (hidPlugged_) return true;
    // Every attachment is a new instance, as a device plugged in again is to the system.
    ++hidInstance_;
    const std::string product(HidDeviceModel::ProductString(options_.hidIndex));
    const std::string socket = options_.hidSocket.empty() ? options_.linkPath : options_.hidSocket;
    // The socket is the HID socket when one is given, else linkPath. Opening it announces the
    // report length, this instance number and the product string.
    if (!socket.empty() &&
        !hidServer_.Open(socket, HidSocketServer::Hello(options_.reportLength, hidInstance_, product), error))
        return false;
    if (options_.uhid && !uhid_.Create(product, options_.reportLength, hidInstance_, error)) {
        hidServer_.Close();
        return false;
    }
    // With neither a socket nor uhid there is nothing to attach to, and hidPlugged_ stays false.
    if (socket.empty() && !options_.uhid) {
        error = "a HID programmer needs --hid-socket, --link or --uhid";
        return false;
    }
    hidPlugged_ = true;
    return PublishHid(error);
}

bool SimRunner::PublishHid(std::string& error) {
    const std::string socket = options_.hidSocket.empty() ? options_.linkPath : options_.hidSocket;
    // Only with a separate --hid-socket is linkPath made a symbolic link to it. Without one,
    // linkPath is the socket itself and is left alone here.
    if (!options_.hidSocket.empty() && !options_.linkPath.empty()) {
        const std::string temp = options_.linkPath + ".tmp";
        ::unlink(temp.c_str());
        if (::symlink(options_.hidSocket.c_str(), temp.c_str()) != 0 ||
            std::rename(temp.c_str(), options_.linkPath.c_str()) != 0) {
            error = "cannot link " + options_.linkPath;
            return false;
        }
    }
    // With uhid alone, /dev/uhid is what gets reported as the port.
    const std::string shown = socket.empty() ? std::string(UhidDevice::kPath) : socket;
    if (!options_.portFile.empty() && !WriteFileAtomically(options_.portFile, shown + "\n")) {
        error = "cannot write " + options_.portFile;
        return false;
    }
    if (out_ != nullptr) *out_ << shown << std::endl;
    return true;
}

void SimRunner::Unplug() {
    // Pending replies are discarded so nothing queued before the unplug reaches the next
    // attachment, and the model is reset.
    outgoing_.clear();
    if (Hid()) {
        hidServer_.Close();
        uhid_.Destroy();
        hidPlugged_ = false;
        hidModel_->Reset();
        // The link is removed only when it is a symbolic link to a separate HID socket.
        if (!options_.hidSocket.empty() && !options_.linkPath.empty()) ::unlink(options_.linkPath.c_str());
        return;
    }
    pty_.Close();
    model_->Reset();
    if (!options_.linkPath.empty()) ::unlink(options_.linkPath.c_str());
}

void SimRunner::Send(const Bytes& reply, bool withFaults) {
    std::int64_t delayMs = 0;
    std::optional<Bytes> out = reply;
    // The fault plan may return nothing, which drops the reply: it is then neither counted nor
    // queued. The plan may also set delayMs.
    if (withFaults) out = faults_.Apply(reply, delayMs);
    if (!out) return;
    ++repliesSent_;
    // HID payloads are wrapped into a full input report before queuing; serial replies are queued
    // as their bytes.
    Enqueue(Hid() ? hidModel_->ToReport(*out) : std::move(*out), delayMs);
}

// Delays and byte gaps are given in device time and multiplied by timeScale into real
// microseconds.
void SimRunner::Enqueue(Bytes unit, std::int64_t delayMs) {
    const auto scaled = [this](double deviceUs) {
        return static_cast<std::int64_t>(deviceUs * options_.timeScale);
    };
    // Replies leave in order, each after the one before it.
    std::int64_t due = std::max(RealUs() + scaled(static_cast<double>(delayMs) * 1000.0), lastDueUs_);
    // With byteUs set, a serial reply is split into one-byte units spaced byteUs device us apart.
    // E.g. three bytes at real 1,000 us with byteUs 100 and timeScale 2 are due at 1,000, 1,200
    // and 1,400, and lastDueUs_ becomes 1,600.
    if (options_.byteUs <= 0 || Hid()) {
        outgoing_.emplace(due, std::move(unit));
    } else {
        for (const std::uint8_t b : unit) {
            outgoing_.emplace(due, Bytes{b});
            due += scaled(static_cast<double>(options_.byteUs));
        }
    }
    lastDueUs_ = due;
}

void SimRunner::FlushDue() {
    const std::int64_t now = RealUs();
    // outgoing_ is ordered by due time, and a multimap keeps equal keys in insertion order, so
    // units leave in queue order. Everything due by now goes out in this one pass.
    while (!outgoing_.empty() && outgoing_.begin()->first <= now) {
        const Bytes& unit = outgoing_.begin()->second;
        if (Hid()) {
            // A HID unit goes both to every socket client and to uhid; uhid's Send returns at once
            // when it is not open.
            hidServer_.Broadcast(unit);
            uhid_.Send(unit);
        } else {
            pty_.Write(unit);
        }
        outgoing_.erase(outgoing_.begin());
    }
}

void SimRunner::ReadHid() {
    // Socket reports are handled before uhid ones, each at the current device time, and any reply
    // passes through the fault plan.
    std::vector<Bytes> reports = hidServer_.Service();
    for (Bytes& report : uhid_.Service())
        reports.push_back(std::move(report));
    for (const Bytes& report : reports) {
        if (const auto reply = hidModel_->Handle(report, DeviceMs())) Send(*reply, true);
    }
}

std::string SimRunner::Learn(std::int32_t carrierHz, const std::vector<std::int32_t>& durations) {
    std::string error;
    // Learned uploads skip the fault plan and are flushed at once when plugged. The answer carries
    // the upload's hex even when unplugged.
    if (Hid()) {
        const auto upload = hidModel_->Learn(carrierHz, durations, error);
        if (!upload) return "error " + error;
        if (hidPlugged_) {
            for (Bytes& report : hidModel_->UploadReports(*upload))
                Enqueue(std::move(report), 0);
            FlushDue();
        }
        return "ok " + ToHex(*upload);
    }
    const auto upload = model_->Learn(carrierHz, durations, error);
    if (!upload) return "error " + error;
    if (pty_.IsOpen()) {
        Send(*upload, false);
        // On the wire before the answer, so whoever asked can read it at once.
        FlushDue();
    }
    return "ok " + ToHex(*upload);
}

void SimRunner::ReadProgram() {
    std::uint8_t buffer[4096];
    for (;;) {
        const std::int32_t n = pty_.Read(buffer, sizeof buffer);
        if (n <= 0) return;
        // A port at the wrong rate hears noise: the programmer ignores it.
        if (!options_.anyBaud && pty_.SlaveBaud() != model_->BaudRate()) continue;
        for (const Bytes& reply : model_->Feed(buffer, static_cast<std::size_t>(n), DeviceMs()))
            Send(reply, true);
    }
}

std::string SimRunner::Command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "drop" || verb == "corrupt") {
        std::int32_t count = 1;
        // A failed extraction stores 0 into count, so the default of 1 is put back explicitly.
        if (!(in >> count)) count = 1;
        if (verb == "drop") {
            faults_.Drop(count);
        } else {
            std::int32_t position;
            // If count was missing the stream is already failed, so no position is read and
            // nullopt is passed.
            faults_.Corrupt(count, in >> position ? std::optional<std::int32_t>(position) : std::nullopt);
        }
        return "ok";
    }
    if (verb == "random") {
        std::int32_t dropPercent = 0;
        std::int32_t corruptPercent = 0;
        std::uint32_t seed = 1;
        // Both percentages are required; the seed defaults to 1, and SetRandom decides whether the
        // percentages are acceptable.
        if (!(in >> dropPercent >> corruptPercent)) return "error random needs two percentages";
        if (!(in >> seed)) seed = 1;
        return faults_.SetRandom(dropPercent, corruptPercent, seed) ? "ok" : "error bad percentages";
    }
    if (verb == "delay") {
        std::int64_t ms = 0;
        if (!(in >> ms) || ms < 0) return "error delay needs milliseconds";
        std::int32_t count = 0;
        if (in >> count) {
            if (count < 1) return "error delay count must be at least 1";
            faults_.SetDelayMs(ms, count);
        } else {
            faults_.SetDelayMs(ms);
        }
        return "ok";
    }
    if (verb == "clear") {
        faults_.Clear();
        return "ok";
    }
    if (verb == "unplug") {
        Unplug();
        return "ok";
    }
    if (verb == "plug") {
        std::string error;
        if (!Plug(error)) return "error " + error;
        return Hid() ? "ok instance=" + std::to_string(hidInstance_) : "ok " + pty_.SlavePath();
    }
    if (verb == "ack") {
        if (!Hid()) return "error ack is for HID programmers";
        if (hidPlugged_) {
            Enqueue(hidModel_->ToReport({0xAA, 0xF0, 0x00}), 0);
            FlushDue();
        }
        return "ok";
    }
    if (verb == "learn") {
        std::int32_t carrierHz = 0;
        if (!(in >> carrierHz)) return "error learn needs a carrier";
        std::vector<std::int32_t> durations;
        std::int32_t value;
        while (in >> value)
            durations.push_back(value);
        if (durations.empty()) return "error learn needs durations";
        return Learn(carrierHz, durations);
    }
    if (verb == "packets")
        return "ok " + std::to_string(Hid() ? hidModel_->Reports().KeyPacketCount()
                                            : model_->Reports().KeyPacketCount());
    if (verb == "packet")
        return "ok " +
               ToHex(Hid() ? hidModel_->Reports().LastKeyPacket() : model_->Reports().LastKeyPacket());
    if (verb == "peek") {
        std::uint32_t address = 0;
        std::size_t count = 0;
        if (!(in >> address >> count) || count > RemoteMemory::kSize)
            return "error peek needs address and count";
        return "ok " + ToHex(memory_.Read(address, count));
    }
    if (verb == "poke") {
        std::uint32_t address = 0;
        std::string hex;
        if (!(in >> address >> hex)) return "error poke needs address and hex bytes";
        const auto bytes = ParseHex(hex);
        if (!bytes) return "error bad hex";
        return memory_.Write(address, *bytes) ? "ok" : "error cannot save memory";
    }
    if (verb == "status" && Hid()) {
        std::ostringstream s;
        s << "ok hid=" << hidModel_->ProductIndex() << " plugged=" << (hidPlugged_ ? 1 : 0)
          << " learning=" << (hidModel_->Learning() ? 1 : 0) << " far=" << (hidModel_->FarLearning() ? 1 : 0)
          << " reports=" << hidModel_->ReportsReceived() << " replies=" << repliesSent_
          << " handles=" << hidServer_.HandleCount() << " instance=" << hidInstance_
          << " dropped=" << faults_.Dropped() << " corrupted=" << faults_.Corrupted();
        return s.str();
    }
    if (verb == "status") {
        std::ostringstream s;
        s << "ok kind=" << model_->Kind() << " plugged=" << (pty_.IsOpen() ? 1 : 0)
          << " learning=" << (model_->Learning() ? 1 : 0) << " baud=" << pty_.SlaveBaud()
          << " frames=" << model_->FramesReceived() << " replies=" << repliesSent_
          << " port=" << pty_.SlavePath() << " dropped=" << faults_.Dropped()
          << " corrupted=" << faults_.Corrupted();
        return s.str();
    }
    if (verb == "quit") {
        // This only sets the flag: the loop finishes its current round, closes everything and
        // returns.
        stop_ = true;
        return "ok";
    }
    return "error unknown command " + verb;
}

bool SimRunner::ModelIdAtAddress8() const {
    // Serial programmers always give false; for HID the answer rests on the first two chip
    // identification bytes.
    if (!Hid()) return false;
    const auto& info = options_.identity.chipInfo;
    return (info[0] == 0x08 && info[1] == 0x08) || (info[0] == 0x09 && info[1] == 0x0A) ||
           (info[0] == 0x0B && info[1] == 0x0B);
}

int SimRunner::Run(std::ostream& out, std::ostream& err) {
    out_ = &out;
    std::string error;
    // Memory is loaded first because the model id is written into it and both device models are
    // built on memory_.
    if (!memory_.Load(options_.memoryFile, error)) {
        err << "irsim: " << error << "\n";
        return 1;
    }
    if (options_.identity.modelId >= 0 &&
        !memory_.SetModelId(static_cast<std::uint16_t>(options_.identity.modelId), ModelIdAtAddress8())) {
        err << "irsim: cannot save the model id in " << options_.memoryFile << "\n";
        return 1;
    }
    if (Hid())
        hidModel_ = std::make_unique<HidDeviceModel>(options_.hidIndex, options_.reportLength, memory_,
                                                     options_.identity);
    else
        model_ = std::make_unique<SerialDeviceModel>(options_.kind, memory_, options_.identity);
    if (!options_.controlPath.empty() && !control_.Open(options_.controlPath, error)) {
        err << "irsim: " << error << "\n";
        return 1;
    }
    if (!Plug(error)) {
        err << "irsim: " << error << "\n";
        return 1;
    }
    const auto dispatch = [this](const std::string& line) { return Command(line); };
    while (!stop_) {
        std::vector<pollfd> fds;
        // The poll set is rebuilt every round because unplug and plug change which descriptors
        // exist.
        if (pty_.IsOpen()) fds.push_back({pty_.MasterFd(), POLLIN, 0});
        hidServer_.AddPollFds(fds);
        if (uhid_.IsOpen()) fds.push_back({uhid_.Fd(), POLLIN, 0});
        control_.AddPollFds(fds);
        int timeoutMs = 200;
        if (!outgoing_.empty()) {
            // The wait to the next due unit is rounded up to whole ms and held to 0..200, e.g.
            // 1,500 us gives 2 ms and an overdue unit gives 0. With nothing queued the wait is 200
            // ms.
            const std::int64_t waitUs = outgoing_.begin()->first - RealUs();
            timeoutMs = static_cast<int>(std::clamp<std::int64_t>((waitUs + 999) / 1000, 0, 200));
        }
        // An interrupted poll still runs the round; any other poll error ends the loop.
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;
        if (Hid())
            ReadHid();
        else if (pty_.IsOpen())
            ReadProgram();
        control_.Service(dispatch);
        if (Plugged()) FlushDue();
    }
    control_.Close();
    if (!options_.linkPath.empty()) ::unlink(options_.linkPath.c_str());
    pty_.Close();
    hidServer_.Close();
    uhid_.Destroy();
    return 0;
}

} // namespace ir::sim
