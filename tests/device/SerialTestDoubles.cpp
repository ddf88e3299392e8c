/*
 * Implements the hex helpers and the scripted port that runs on the shared fake clock. Each Write
 * is logged and may, through the responder, queue replies at the clock's current time plus a
 * delay. Read hands out only queued bytes whose time has come. WaitReadable moves the clock to the
 * next arrival instead of sleeping. The input queue is kept sorted by arrival time, which Read,
 * PurgeInput and WaitReadable rely on when they look only at its front.
 */
#include "SerialTestDoubles.h"

#include <algorithm>
#include <cstdio>

namespace ir::device::testing {

// Spaces are dropped before pairing, so "2E 20" and "2E20" give the same two bytes; a trailing odd
// digit is ignored, so "ABC" gives the single byte 0xAB.
ByteArray Hex(const std::string& text) {
    ByteArray bytes;
    std::string digits;
    for (const char c : text) {
        if (c != ' ') digits.push_back(c);
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Only bytes after the first get a leading space, so {0x2E, 0x05} becomes "2E 05"; four chars fit
// a space, two digits and the terminator.
std::string ToHex(const ByteArray& bytes) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += buffer;
    }
    return text;
}

// Every attempt is recorded, even one on a port in missingPorts, which leaves the port closed; any
// reopen drops queued input.
bool FakeSerialPort::Open(const std::string& portName, std::int32_t baud) noexcept {
    opens.emplace_back(portName, baud);
    open_ = missingPorts.count(portName) == 0;
    port_ = portName;
    baud_ = baud;
    input_.clear();
    return open_;
}

// Collects across several due arrivals up to min(maxCount, maxPerRead), leaving the rest of a
// partly taken arrival at the front: arrivals of 3 and 2 bytes due now with maxPerRead 4 give 4
// bytes, then 1. Returns 0 when nothing is due yet.
std::int32_t FakeSerialPort::Read(std::uint8_t* buffer, std::size_t maxCount) noexcept {
    if (!open_ || failReads) return -1;
    if (flood) {
        std::fill_n(buffer, maxCount, 0x5A);
        return static_cast<std::int32_t>(maxCount);
    }
    std::size_t count = 0;
    const std::size_t limit = std::min(maxCount, maxPerRead);
    while (count < limit && !input_.empty() && input_.front().atMs <= clock_.now) {
        auto& front = input_.front();
        const std::size_t take = std::min(limit - count, front.bytes.size());
        std::copy_n(front.bytes.begin(), take, buffer + count);
        count += take;
        front.bytes.erase(front.bytes.begin(), front.bytes.begin() + static_cast<std::ptrdiff_t>(take));
        if (front.bytes.empty()) input_.pop_front();
    }
    return static_cast<std::int32_t>(count);
}

// Replies are queued relative to the clock at the moment of the write, so a delayMs of 0 is
// readable at once.
bool FakeSerialPort::Write(const std::uint8_t* data, std::size_t count) noexcept {
    if (!open_ || failWrites) return false;
    ByteArray bytes(data, data + count);
    writes.push_back({port_, baud_, bytes});
    if (responder) {
        for (auto& arrival : responder(port_, baud_, bytes))
            Inject(std::move(arrival.bytes), arrival.delayMs);
    }
    return true;
}

// Only arrivals already due are dropped; ones scheduled later survive, like bytes still in flight.
bool FakeSerialPort::PurgeInput() noexcept {
    if (!open_) return false;
    ++inputPurges;
    while (!input_.empty() && input_.front().atMs <= clock_.now)
        input_.pop_front();
    return true;
}

// Unlike PurgeInput, this also drops arrivals that are not yet due.
bool FakeSerialPort::PurgeInputOutput() noexcept {
    if (!open_) return false;
    ++fullPurges;
    input_.clear();
    return true;
}

bool FakeSerialPort::WaitReadable(std::int64_t timeoutMs) noexcept {
    if (!canWait || !open_) return false;
    const std::int64_t until = clock_.now + timeoutMs;
    // With now 1000 and timeout 50: next arrival at 1020 gives 1020, one already due at 900 stays
    // at 1000 through the clamp, an empty queue gives 1050. True is returned even when nothing
    // arrived.
    clock_.now = input_.empty() ? until : std::clamp(input_.front().atMs, clock_.now, until);
    return true;
}

void FakeSerialPort::Inject(ByteArray bytes, std::int64_t delayMs) {
    Pending pending{clock_.now + delayMs, std::move(bytes)};
    // upper_bound puts a new arrival after any with the same time, so pieces injected for one
    // moment are read in injection order.
    const auto at = std::upper_bound(input_.begin(), input_.end(), pending.atMs,
                                     [](std::int64_t ms, const Pending& p) { return ms < p.atMs; });
    input_.insert(at, std::move(pending));
}

} // namespace ir::device::testing
