/*
 * Builds and parses the byte frames of the two serial programmer kinds. Frame lays out the
 * preamble, cmd, len, body and sum that every outgoing frame uses, and Frame55 and the kind
 * helpers only pick the preamble, command and body. Reply parsers search for markers with
 * FindBytes instead of fixed offsets, so leading noise or zero bytes do not matter. FindReadData
 * also checks the checksum of the 55-frame around the data when one is found.
 */
#include "device/link/SerialFrames.h"

#include <algorithm>

namespace ir::device {

namespace {

// Addresses go out low byte first, through Lo and Hi.
std::uint8_t Lo(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t Hi(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// cmd len body sum, after the given preamble.
ByteArray Frame(std::initializer_list<std::uint8_t> preamble, std::uint8_t cmd, const ByteArray& body) {
    ByteArray frame(preamble);
    // The sum starts at cmd, so the preamble is left out of it.
    const std::size_t start = frame.size();
    frame.push_back(cmd);
    // len counts cmd, len and sum as well as the body, so a 3-byte body gives 6.
    frame.push_back(static_cast<std::uint8_t>(body.size() + 3));
    frame.insert(frame.end(), body.begin(), body.end());
    // The sum is taken before the sum byte is pushed, so it covers cmd through the last body byte.
    frame.push_back(FrameSum(frame, start, frame.size()));
    return frame;
}

// The frame 55 cmd len body sum nearest before `at` that reaches at least to `end`: its sum must
// hold. A reply without such a frame passes: only the marker and the data are given for it.
bool EnclosingFrameAddsUp(const ByteArray& reply, std::size_t at, std::size_t end) {
    // Walks backwards from at - 1 down to 0, and the post-decrement test stops at 0 without
    // unsigned wrap-around.
    for (std::size_t s = at; s-- > 0;) {
        if (reply[s] != 0x55 || s + 2 >= reply.size()) continue;
        // cmd sits at s + 1 and len counts cmd through sum, so the sum lies at s + len. For
        // example, 55 at 10 with len 6 puts the sum at 16.
        const std::size_t sumAt = s + reply[s + 2];
        // A candidate that ends before the data does, runs past the reply, or has a len below 3 is
        // skipped, and the search goes further back.
        if (sumAt < end || sumAt >= reply.size() || sumAt < s + 3) continue;
        // The nearest frame that qualifies decides the result; no earlier candidate is tried.
        return FrameSum(reply, s + 1, sumAt) == reply[sumAt];
    }
    return true;
}

} // namespace

std::uint8_t FrameSum(const ByteArray& bytes, std::size_t from, std::size_t to) {
    // The sum accumulates in an unsigned int and is truncated at the end, which gives the value
    // modulo 256.
    unsigned sum = 0;
    for (std::size_t i = from; i < to && i < bytes.size(); ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

ByteArray Kind100IdentifyProbe() {
    return Frame({0x00, 0xFF}, 0xB0, {0x00, 0x00, 0x00});
}

const ByteArray& Kind100IdentifyReply() {
    static const ByteArray reply = {0xB0, 0x0D, 0x00, 0x00, 0xFF, 0xFF, 0x32,
                                    0x39, 0x36, 0x31, 0x00, 0x00, 0x8D};
    return reply;
}

ByteArray WrapReport(const ByteArray& report) {
    // Byte 0 of the report is the id and is not sent; eight zeros cover the bytes a short report
    // lacks.
    ByteArray body(8, 0);
    for (std::size_t i = 1; i <= 8 && i < report.size(); ++i)
        body[i - 1] = report[i];
    return Frame({0x00, 0xFF}, 0xAE, body);
}

bool UnwrapReply(const ByteArray& reply, ByteArray& report) {
    if (reply.size() < 13) return false;
    report.assign(9, 0);
    // Only the sum byte of the reply may be missing here, and it is not checked.
    std::copy(reply.begin() + 5, reply.begin() + 13, report.begin() + 1);
    return true;
}

ByteArray Kind100LearnStart() {
    return Frame({0x00, 0xFF}, 0xAC, {0x00, 0x00, 0x00});
}

ByteArray Kind100LearnStop() {
    // The stop is eight raw zero bytes with no frame around them.
    return ByteArray(8, 0x00);
}

ByteArray Frame55(std::uint8_t cmd, const ByteArray& body) {
    return Frame({0x55}, cmd, body);
}

ByteArray Kind101IdentifyProbe() {
    return Frame55(0xAF, {0x00, 0x00, 0x30});
}

ByteArray Kind101Identify() {
    return Frame55(0xAE, {});
}

ByteArray Kind101Read(std::uint16_t address) {
    return Frame55(0xAB, {Lo(address), Hi(address), 0x01});
}

ByteArray Kind101Write(std::uint16_t address, const ByteArray& data) {
    ByteArray body{Lo(address), Hi(address)};
    body.insert(body.end(), data.begin(), data.end());
    return Frame55(0xAA, body);
}

ByteArray Kind101Run() {
    return Frame55(0xAD, {});
}

ByteArray Kind101LearnStart() {
    return Frame55(0xAC, {});
}

ByteArray WithZeroPrefix(const ByteArray& frame) {
    ByteArray prefixed(kKind101ZeroPrefix, 0x00);
    prefixed.insert(prefixed.end(), frame.begin(), frame.end());
    return prefixed;
}

bool ParseKind101IdentifyReply(const ByteArray& reply, std::uint32_t& deviceNumber) {
    if (reply.size() < 5) return false;
    bool found = false;
    // The search stops at the first AE that still has 5 bytes from its position; that position
    // only gates success.
    for (std::size_t i = 0; i + 5 <= reply.size() && !found; ++i)
        found = reply[i] == 0xAE;
    if (!found) return false;
    deviceNumber = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Bytes are read from fixed offsets, with byte 3 lowest. For example, 01 02 00 00 gives
        // 513.
        if (3 + i < reply.size()) deviceNumber |= static_cast<std::uint32_t>(reply[3 + i]) << (8 * i);
    }
    return true;
}

bool FindReadData(const ByteArray& reply, std::uint16_t address, bool learningBlock,
                  std::array<std::uint8_t, kSerialDataChunk>& data) {
    ByteArray marker;
    if (learningBlock) marker.push_back(0x00);
    marker.insert(marker.end(), {0xAB, Lo(address), Hi(address)});
    const auto at = FindBytes(reply, marker);
    if (!at) return false;
    const std::size_t from = *at + marker.size();
    // Only the first occurrence of the marker is used; fewer than 8 bytes after it fails.
    if (reply.size() - from < kSerialDataChunk) return false;
    // A damaged data byte must not pass for the remote's memory.
    if (!EnclosingFrameAddsUp(reply, *at, from + kSerialDataChunk)) return false;
    std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(from), kSerialDataChunk, data.begin());
    return true;
}

bool IsWriteAck(const ByteArray& reply, std::uint16_t address) {
    // The acknowledgement is the bare presence of AA a_lo a_hi anywhere in the reply.
    return ContainsBytes(reply, {0xAA, Lo(address), Hi(address)});
}

std::optional<std::size_t> FindLearnedUpload(const ByteArray& bytes, std::size_t count) {
    const std::size_t limit = std::min(count, bytes.size());
    // A marker that ends exactly at limit returns limit, which is an empty upload.
    for (std::size_t i = 0; i + 3 <= limit; ++i) {
        if (bytes[i] == 0xAC && bytes[i + 1] == 0xFF && bytes[i + 2] == 0xFF) return i + 3;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindBytes(const ByteArray& buffer, const ByteArray& pattern, std::size_t from) {
    // An empty pattern, or a start past the end, finds nothing.
    if (pattern.empty() || from > buffer.size() || buffer.size() - from < pattern.size()) return std::nullopt;
    const auto it = std::search(buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end(),
                                pattern.begin(), pattern.end());
    if (it == buffer.end()) return std::nullopt;
    return static_cast<std::size_t>(it - buffer.begin());
}

bool ContainsBytes(const ByteArray& buffer, const ByteArray& pattern) {
    return FindBytes(buffer, pattern).has_value();
}

} // namespace ir::device
