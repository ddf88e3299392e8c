#include "device/link/SerialPortSession.h"

#include "device/link/ProductTable.h"
#include "device/link/ProgrammerProfile.h"
#include "device/link/SerialFrames.h"

#include <algorithm>

namespace ir::device {

namespace {

// The identify reply comes after the 00 FF preamble: ask for all of it, or a read that stops at
// 13 bytes can cut the last two bytes of the frame off and miss the programmer.
constexpr std::int32_t kKind100ProbeWanted = 2 + static_cast<std::int32_t>(kKind100IdentifyReplySize);

} // namespace

SerialPortSession::SerialPortSession(std::unique_ptr<SerialTransport> port, SerialPortLister lister,
                                     LinkClock& clock)
    : port_(std::move(port)), lister_(std::move(lister)), clock_(clock) {}

bool SerialPortSession::TakePortLost() noexcept {
    const bool lost = portLost_;
    portLost_ = false;
    return lost;
}

void SerialPortSession::Fail() noexcept {
    if (port_->IsOpen()) portLost_ = true;
    port_->Close();
}

bool SerialPortSession::OpenAt(const std::string& portName, std::int32_t baud) noexcept {
    port_->Close();
    return port_->Open(portName, baud);
}

bool SerialPortSession::FindSerialDevice() noexcept {
    port_->Close();
    portLost_ = false;
    std::vector<std::string> ports;
    try {
        if (lister_) ports = lister_();
    } catch (...) {
        // A port list that cannot be read means no port to probe: nothing found.
        return false;
    }
    for (const auto& name : ports) {
        bool handled = false;
        bool found = false;
        if (onProbe_) {
            try {
                onProbe_(*port_, name, handled, found);
            } catch (...) {
                // A probe that throws tells nothing about the port; the next one is tried.
                handled = false;
                found = false;
            }
            if (handled && found) {
                deviceKind_ = kSerialKind19200;
                portName_ = name;
                return true;
            }
        }
        // The owner's probe only knows the 19200-baud kind: when it handled the port, skip our
        // own 19200 probe but still look for the 38400-baud programmer, or it is never found.
        if (!handled && Probe19200(name)) {
            deviceKind_ = kSerialKind19200;
            portName_ = name;
            return true;
        }
        if (Probe38400(name)) {
            deviceKind_ = kSerialKind38400;
            portName_ = name;
            return true;
        }
    }
    port_->Close();
    return false;
}

bool SerialPortSession::RunProbe(const std::string& portName, std::int32_t baud, std::int32_t pauseMs,
                                 const ByteArray& frame, std::int32_t wanted,
                                 const std::function<bool(const ByteArray&, std::int32_t)>& accept) noexcept {
    if (!OpenAt(portName, baud)) return false;
    try {
        for (std::int32_t attempt = 0; attempt < kProbeTries && port_->IsOpen(); ++attempt) {
            clock_.SleepMs(pauseMs);
            ByteArray bytes = frame;
            const std::int32_t count = Transact(bytes, wanted);
            if (accept(bytes, count)) return true;
        }
    } catch (...) {
        // A port that throws during the probe is no programmer; it is closed below.
    }
    port_->Close();
    portLost_ = false; // a port that fails a probe was never ours
    return false;
}

bool SerialPortSession::Probe19200(const std::string& portName) noexcept {
    return RunProbe(portName, 19200, 10, WithZeroPrefix(Kind101IdentifyProbe()),
                    static_cast<std::int32_t>(kKind101IdentifyProbeReply),
                    [](const ByteArray&, std::int32_t count) {
                        return count >= static_cast<std::int32_t>(kKind101IdentifyProbeReply);
                    });
}

bool SerialPortSession::Probe38400(const std::string& portName) noexcept {
    return RunProbe(portName, 38400, 20, Kind100IdentifyProbe(), kKind100ProbeWanted,
                    [](const ByteArray& reply, std::int32_t count) {
                        return count > 0 && ContainsBytes(reply, Kind100IdentifyReply());
                    });
}

std::int32_t SerialPortSession::Transact(ByteArray& bytes, std::int32_t wanted) noexcept {
    if (!port_->IsOpen()) return -1;
    std::uint8_t stale[kAvailableReadSize];
    if (port_->Read(stale, sizeof stale) < 0 || !port_->Write(bytes.data(), bytes.size())) {
        Fail();
        return -1;
    }
    if (wanted <= 0) return 1;
    return ReadAtLeast(bytes, wanted);
}

std::int32_t SerialPortSession::ReadAtLeast(ByteArray& bytes, std::int32_t wanted) noexcept {
    if (!port_->IsOpen()) return -1;
    try {
        ByteArray received(kReadBufferSize);
        std::size_t count = 0;
        const std::int64_t start = clock_.NowMs();
        const std::size_t perRead =
            static_cast<std::size_t>(std::max<std::int64_t>(0, std::int64_t{wanted} + 36));
        do {
            const std::size_t room = std::min(perRead, kReadBufferSize - count);
            if (room == 0) break;
            std::int32_t n = port_->IsOpen() ? port_->Read(received.data() + count, room) : 0;
            if (n < 0) {
                Fail();
                n = 0;
            }
            if (n > 0) {
                count += static_cast<std::size_t>(n);
                continue;
            }
            if (static_cast<std::int64_t>(count) >= wanted || !port_->IsOpen()) break;
            // Waiting on the port ends the moment the rest of the reply is there; a port or clock
            // that cannot wait so pauses as before.
            const std::int64_t left = kReadWindowMs - (clock_.NowMs() - start);
            if (left <= 0) break;
            const std::int64_t realLeft = clock_.RealMs(left);
            if (realLeft < 0 || !port_->WaitReadable(realLeft)) clock_.SleepMs(kReadPauseMs);
        } while (clock_.NowMs() - start < kReadWindowMs);
        received.resize(count);
        bytes = std::move(received);
        return static_cast<std::int32_t>(count);
    } catch (...) {
        // noexcept face: the port is dropped and the read reports failure.
        Fail();
        return -1;
    }
}

std::int32_t SerialPortSession::ReadAvailable(ByteArray& bytes) noexcept {
    if (!port_->IsOpen()) return 0;
    try {
        ByteArray buffer(kAvailableReadSize);
        const std::int32_t n = port_->Read(buffer.data(), buffer.size());
        if (n < 0) {
            Fail();
            return 0;
        }
        buffer.resize(static_cast<std::size_t>(n));
        bytes = std::move(buffer);
        return n;
    } catch (...) {
        // noexcept face: a failed read reads nothing; the next poll tries again.
        return 0;
    }
}

bool SerialPortSession::Write(const ByteArray& bytes) noexcept {
    if (!port_->IsOpen()) return false;
    // Only stale input is dropped: output still on its way must not be thrown away.
    if (!port_->PurgeInput() || !port_->Write(bytes.data(), bytes.size())) {
        Fail();
        return false;
    }
    return true;
}

void SerialPortSession::Purge() noexcept {
    if (port_->IsOpen() && !port_->PurgeInputOutput()) Fail();
}

bool SerialPortSession::WriteReport(const ByteArray& report) noexcept {
    try {
        return Write(WrapReport(report));
    } catch (...) {
        // noexcept face: a report that cannot be framed is not sent.
        return false;
    }
}

bool SerialPortSession::ReadReport(ByteArray& reply) noexcept {
    try {
        ByteArray bytes;
        if (ReadAtLeast(bytes, static_cast<std::int32_t>(kWrappedReplySize)) <= 11) return false;
        ByteArray report;
        if (!UnwrapReply(bytes, report)) return false;
        reply = std::move(report);
        return true;
    } catch (...) {
        // noexcept face: a reply that cannot be unwrapped is no reply.
        return false;
    }
}

std::int32_t SerialPortSession::TransactFor(std::int32_t deviceIndex, ByteArray& bytes,
                                            std::int32_t wanted) noexcept {
    // Only the 55-frame family wants the run of zeros ahead of each transaction.
    if (ProfileFor(deviceIndex).frameKind != FrameKind::ZeroPrefixed55) return Transact(bytes, wanted);
    try {
        ByteArray prefixed = WithZeroPrefix(bytes);
        const std::int32_t result = Transact(prefixed, wanted);
        if (wanted > 0) bytes = std::move(prefixed);
        return result;
    } catch (...) {
        // noexcept face: a transaction that cannot be framed reports failure.
        return -1;
    }
}

bool SerialPortSession::SendReports(const ByteArray& payload) noexcept {
    try {
        for (std::size_t from = 0; from < payload.size(); from += kSerialDataChunk) {
            ByteArray report(1 + kSerialDataChunk, 0xFF);
            report[0] = 0;
            const std::size_t count = std::min(kSerialDataChunk, payload.size() - from);
            std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(from), count, report.begin() + 1);
            if (!WriteReport(report)) return false;
        }
        ByteArray reply;
        return ReadReport(reply);
    } catch (...) {
        // noexcept face: a send that cannot complete reports failure like a missing reply.
        return false;
    }
}

} // namespace ir::device
